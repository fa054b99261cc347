#pragma once

// A TFTP boot loader for the firmware tests, on 127.0.0.1 at a port the
// system picks: it refuses reads with "Unsupported request" (the boot
// loaders' sign of life) and takes writes block by block, or refuses them
// with the error text it was given.

#include "protocol/wire/Codec.h"

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace zeda::teste {

class ServidorTftpTeste {
public:
    // `recusaEscrita` non-empty: every write is refused with this text.
    explicit ServidorTftpTeste(std::string recusaEscrita = {});
    ~ServidorTftpTeste();
    ServidorTftpTeste(const ServidorTftpTeste&) = delete;
    ServidorTftpTeste& operator=(const ServidorTftpTeste&) = delete;

    std::uint16_t Porta() const { return m_porta; }
    Bytes Recebido() const;
    bool Completo() const;
    int Leituras() const;

private:
    void laco();
    void enviar(const Bytes& pacote);

    const std::string m_recusaEscrita;
    int m_fd = -1;
    std::uint16_t m_porta = 0;
    sockaddr_in m_par{};
    std::uint16_t m_esperado = 1;
    mutable std::mutex m_lock;
    Bytes m_recebido;
    bool m_completo = false;
    int m_leituras = 0;
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
};

}  // namespace zeda::teste
