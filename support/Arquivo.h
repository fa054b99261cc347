#pragma once

// Asks the operating system to write a file's buffers to disk.
//
// Any thread, as long as the caller owns the file.

#include <cstdio>

namespace zeda {

// Returns false when the flush failed; the caller decides whether it matters.
bool DescarregarArquivo(int descritor);
// Flushes the stream's user-space buffer first.
bool DescarregarArquivo(std::FILE* arquivo);

}  // namespace zeda
