// What the image transport asks of a connector: its key, its cached identity
// and the image acknowledgement counter.

#include "protocol/TConectorVTR1.h"

namespace zeda {

bool TConectorVTR1::ComChaveAtual(const std::function<void(const TDateFormatBuilder&)>& f) const
{
    std::shared_lock<std::shared_mutex> g(m_chaveLock);
    if (m_chaveAtual == nullptr) return false;
    f(*m_chaveAtual);
    return true;
}

std::string TConectorVTR1::VersaoEmCache() const
{
    std::lock_guard<std::mutex> g(m_cacheLock);
    return m_versao.texto;
}

std::optional<std::uint8_t> TConectorVTR1::ModeloEmCache() const
{
    std::lock_guard<std::mutex> g(m_cacheLock);
    return m_modelo;
}

}  // namespace zeda
