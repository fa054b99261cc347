#pragma once

// A VT-R3 file system behind the command bench's fake device: it opens and
// closes transfer sessions, takes uploads piece by piece, serves downloads and
// listings, deletes, renames, rebuilds bases and generates LC files, all with
// the type-10 notifications a device sends. Tests change its answers through
// Roteiro, which sees every sub-operation before the default handling.
//
// Threads: the device's reactions run on the thread that moves the virtual
// clock (the test's thread while it waits in a connector call).

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "BancadaComandos.h"

namespace zeda::teste {

// One file-transfer command as the device read it.
struct SubOperacao {
    std::uint16_t Numero = 0;
    Bytes Campos;  // the fields after the sub-operation number, padding included
    std::uint64_t Comando = 0;  // the command number it came under
    // The same command number as the transfer command before it: a device
    // takes it as a repeat and does not run it again.
    bool Repeticao = false;
};

class EquipamentoTransferencia {
public:
    // Takes over the bench's device policy; the bench reports model 3.
    explicit EquipamentoTransferencia(BancadaComandos& bancada);

    // Sends one transfer notification: `carga` starts with the kind.
    void Notificar(const Bytes& carga);
    // Every file-transfer sub-operation received, in order.
    std::vector<SubOperacao> Recebidas() const;
    std::vector<std::uint16_t> Numeros() const;
    std::size_t Contar(std::uint16_t numero) const;

    // Returns true when it handled the sub-operation itself (a repeat it
    // does not handle is ignored, as a device ignores it).
    using Roteiro = std::function<bool(const SubOperacao&)>;
    void DefinirRoteiro(Roteiro roteiro);
    // Returns true for a transfer command lost on its way: the device never
    // sees it (neither Recebidas nor the roteiro do).
    using Perda = std::function<bool(const SubOperacao&)>;
    void DefinirPerda(Perda perda);

    std::uint16_t TamanhoPedaco = 4;
    std::uint16_t Sequencia = 7;
    bool SessaoAberta = false;
    // Whether mode 1 is answered with InicioTransferencia.
    bool AnunciarSessao = true;
    std::map<std::string, Bytes> Arquivos;
    Bytes Listagem;
    // The upload in progress: name, size and the bytes received so far.
    std::string NomeEnvio;
    std::uint32_t TamanhoEnvio = 0;
    Bytes Envio;
    // How long the device takes to send a notification (by its payload); 0
    // or unset: at once.
    std::function<std::int64_t(const Bytes& carga)> Atraso;
    // Status of ComandoExecutado for delete and rename of an existing file.
    std::uint16_t StatusComando = 0;

private:
    std::optional<RespostaFalsa> responder(const ComandoRecebido& c);
    void tratar(const SubOperacao& s);
    void pedirOuTerminar(std::uint32_t proximo);
    void iniciarLeitura(const std::string& nome, const Bytes& conteudo);

    BancadaComandos& m_bancada;
    mutable std::mutex m_lock;
    std::vector<SubOperacao> m_recebidas;
    Roteiro m_roteiro;
    Perda m_perda;
    std::uint64_t m_proximaNotificacao = 1;
    std::uint64_t m_ultimoComando = 0;
    Bytes m_leitura;  // what the current download or listing reads from
};

}  // namespace zeda::teste
