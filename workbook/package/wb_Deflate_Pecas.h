#pragma once
// One raw deflate stream made of pieces that libdeflate compresses apart (it has no streaming API, and
// pieces apart can be compressed at the same time). A piece that is not the last is walked block by
// block to find its last block, whose final mark is cleared, and where its bits end; an empty stored
// block after it brings the stream back to a byte boundary, so the next piece follows byte-aligned.
#include <cstddef>
#include <cstdint>
#include <string>

namespace wb {

// Where a raw deflate stream's last block starts and where that block ends, in bits from the start of
// wDados, and how many bytes the stream inflates to. False when the stream is not well formed (or does
// not end in the last byte of wDados).
bool Percorrer_Deflate(const uint8_t *wDados, size_t wTamanho, uint64_t &wUltimo_Bloco, uint64_t &wFim,
                       uint64_t &wInflado);

// Compresses wTamanho bytes at wNivel (libdeflate's levels, 1..12) into wSaida (replaced). With wUltima
// false the stream is left open for another piece (as above); false when memory runs out.
bool Comprimir_Peca(const char *wDados, size_t wTamanho, int wNivel, bool wUltima, std::string &wSaida);

}  // namespace wb
