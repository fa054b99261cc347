/*
 * Pairs incoming answers with the commands waiting for them. Aguardar registers an item that the
 * queue and the sender share; Entregar moves a matching answer into it and drops it from the
 * queue, while the sender's pointer keeps it alive for Respondido and TirarResposta. An answer
 * offered before Aguardar finds no item to take it.
 */
#include "protocol/TFilaComandosEspera.h"

#include <algorithm>

#include "protocol/wire/Codec.h"

namespace zeda {

namespace {

// The command format an answer can answer; 0 for datagrams that answer none
// (TipoComando raises for them).
int formatoRespondido(const TRespostaVTR1& r)
{
    const bool responde = r.Tipo == PACOTE_RESPOSTA || r.Tipo == PACOTE_RESPOSTA_BOOT || r.Tipo == PACOTE_VAZIO ||
                          (r.Tipo == PACOTE_SEGURO && (r.Subtipo == SUB_RESP_SINCRONIZAR ||
                                                       r.Subtipo == SUB_RESP_SERIE || r.Subtipo == SUB_RESP_SEQUENCIA));
    return responde ? r.TipoComando() : 0;
}

bool codigoBootAceito(std::uint64_t esperado, std::uint64_t codigo)
{
    // Expecting 5 accepts 5 or 6; expecting 1 accepts 1, 2, 4, 6 or 12.
    if (codigo == esperado || codigo == esperado + 1) return true;
    return (esperado == 1 || esperado == 3) && (codigo == 2 || codigo == 4 || codigo == 6 || codigo == 12);
}

}  // namespace

bool TItemEspera::Aceitaria(const TRespostaVTR1& r) const
{
    if (formatoRespondido(r) != Formato) return false;
    if (Formato == 10) return codigoBootAceito(IdEsperado, r.Codigo);
    return r.Identificador() == IdEsperado;
}

bool TItemEspera::Aceitar(RespostaPtr& r)
{
    // The null test must come first, since Aceitaria receives a dereferenced answer.
    if (!r || !Aceitaria(*r)) return false;
    Resposta = std::move(r);
    return true;
}

std::shared_ptr<TItemEspera> TFilaComandosEspera::Aguardar(std::uint8_t formato, std::uint64_t idEsperado)
{
    auto item = std::make_shared<TItemEspera>(formato, idEsperado);
    std::lock_guard<std::mutex> g(m_lock);
    m_itens.push_back(item);
    return item;
}

void TFilaComandosEspera::Retirar(const std::shared_ptr<TItemEspera>& item)
{
    std::lock_guard<std::mutex> g(m_lock);
    // An item Entregar has already dropped is not found, and the erase then removes nothing.
    m_itens.erase(std::remove(m_itens.begin(), m_itens.end(), item), m_itens.end());
}

bool TFilaComandosEspera::Entregar(RespostaPtr& r)
{
    std::lock_guard<std::mutex> g(m_lock);
    for (auto it = m_itens.begin(); it != m_itens.end(); ++it) {
        if ((*it)->Aceitar(r)) {
            // The erase invalidates the iterator, so the loop must end here. Of two items with
            // equal format and identifier, the older gets the first answer.
            m_itens.erase(it);
            return true;
        }
    }
    return false;
}

bool TFilaComandosEspera::Aceitaria(const TRespostaVTR1& r) const
{
    std::lock_guard<std::mutex> g(m_lock);
    return std::any_of(m_itens.begin(), m_itens.end(), [&](const auto& item) { return item->Aceitaria(r); });
}

bool TFilaComandosEspera::Respondido(const TItemEspera& item) const
{
    std::lock_guard<std::mutex> g(m_lock);
    return item.Resposta != nullptr;
}

RespostaPtr TFilaComandosEspera::TirarResposta(TItemEspera& item)
{
    std::lock_guard<std::mutex> g(m_lock);
    // Moving empties the item, so Respondido turns false again.
    return std::move(item.Resposta);
}

void TFilaComandosEspera::AtualizarId(TItemEspera& item, std::uint64_t idEsperado)
{
    std::lock_guard<std::mutex> g(m_lock);
    // Affects later matching only: an answer already stored stays, and an item that left the queue
    // is not put back.
    item.IdEsperado = idEsperado;
}

std::size_t TFilaComandosEspera::Tamanho() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_itens.size();
}

}  // namespace zeda
