#pragma once
// ROP tables (65,536 bytes: byte s * 256 + d is source s drawn over target d), 256-byte
// translation tables, their builders from a palette and the nearest-colour search.
#include <cstddef>
#include <cstdint>

constexpr int kRopSize = 65536;

// Palette indices the colour search never returns.
constexpr bool IsReservedColour(int index) {
    return index == 8 || index == 9 || index == 246 || index == 247;
}

struct ColorMatchIndex {
    uint8_t list[256] = {};    // palette indices sorted by key channel (byte 2), then by index
    uint16_t start[257] = {};  // start[v]: first list position whose key is v or more
};

uint8_t* CreateRop();
void DeleteRop(uint8_t* rop);
void RopInit(uint8_t* rop);
void RopFromTbl(uint8_t* rop, const uint8_t* table, int first, int last);
void TransparentRop(uint8_t* rop, int index);
void VisibleRop(uint8_t* rop, int index);
void ForwardBackgroundRop(uint8_t* rop, int index);
void ChangeColorRop(uint8_t* rop, int first, int last, int colour);
void TranslucentRop(const uint8_t* palette, uint8_t* rop, int first, int last, int percent);
void AdditiveRop(const uint8_t* palette, uint8_t* rop, int first, int last, int percent);
void GrayScaleRop(const uint8_t* palette, uint8_t* rop, int first, int last, int dark, int light);
void WriteRopToFile(const uint8_t* rop, const char* path);
// Checks and copies a .ROP image held in memory; 1 when it has exactly the table's size.
int ReadRopFromMemory(uint8_t* rop, const uint8_t* data, size_t size);
void ReadRopFromResource(uint8_t* rop, void* module, const char* type, const char* name);

void InitIdentityTable(uint8_t* table);
uint8_t* CreateIdentityTable();
void DeleteTable(uint8_t* table);
void MatchPaletteTable(uint8_t* table, const uint8_t* palette, const uint8_t* colours);
void TintTable(uint8_t* table, const uint8_t* palette, const uint8_t* colours, uint32_t colour, int percent);
void TblGrayScale(const uint8_t* palette, uint8_t* table, int first, int last, int dark, int light);

void OrlixColorMatchInit(const uint8_t* palette, ColorMatchIndex* index);
void OrlixColorMatch(uint8_t* out, int first, int last, const uint8_t* palette, const ColorMatchIndex* index,
                     const uint8_t* colours, int hintMode);
