#pragma once
// Included by targets whose inputs are saved through plat::ReplaceFile: under a fuzzer thousands
// of throwaway files a second would each wait for the disk. This target's own fsync (it takes the
// C library's place for the whole program) keeps them in the page cache; everything else about a
// save, the temporary file and the rename, runs as in the game.
extern "C" int fsync(int) {
    return 0;
}
