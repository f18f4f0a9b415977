#pragma once
// Patterns cut from 8-bit bitmaps.
#include <cstdint>

// Reads an 8-bit bitmap file into one block: 40-byte header, 256 colours, pixel rows.
uint8_t* ReadBmpFile(const char* path);
// colour: three bytes blue, green, red, or null. transparent -2: each cell's bottom-right pixel.
int PatEntryBitmap(int first, int count, const char* name, int id, bool fromResource, int cellWidth,
                   int cellHeight, int transparent, const uint8_t* colour);
int PatAddBitmapCells(const char* name, int id, int cellWidth, int cellHeight, int transparent);
int PatAddBitmap(const char* name, int id, int transparent);
