/*
 * Pushes buffered stream data to the kernel, then has fsync write it out.
 */
#include "support/Arquivo.h"

#include <cerrno>
#include <unistd.h>

namespace zeda {

bool DescarregarArquivo(int descritor)
{
    if (descritor < 0) return false;
    int rc = 0;
    // A signal may interrupt fsync; only that failure is retried.
    do {
        rc = ::fsync(descritor);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool DescarregarArquivo(std::FILE* arquivo)
{
    if (arquivo == nullptr) return false;
    if (std::fflush(arquivo) != 0) return false;
    return DescarregarArquivo(::fileno(arquivo));
}

}  // namespace zeda
