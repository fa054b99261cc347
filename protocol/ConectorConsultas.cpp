// The device queries the session layer itself needs (the version for the
// card notifications, the model for the reader kinds), with their caches.

#include "protocol/TConectorVTR1.h"

namespace zeda {

namespace {
constexpr std::uint16_t MAIOR_MODELO = 8;
}

std::string TConectorVTR1::LerVersao()
{
    ExigirIniciado();
    RespostaPtr r = EnviarComando(std::make_unique<TComandoVTR1>(1, 1));
    std::string versao = r->LerTexto();
    std::lock_guard<std::mutex> g(m_cacheLock);
    m_versao = versao;
    return versao;
}

InfoEquipamento TConectorVTR1::LerInformacoes()
{
    RespostaPtr r = EnviarComando(std::make_unique<TComandoVTR1>(3, 1));
    return LerInfoEquipamento(*r, true);
}

std::uint8_t TConectorVTR1::ModeloEquipamento()
{
    {
        std::lock_guard<std::mutex> g(m_cacheLock);
        if (m_modelo) return *m_modelo;
    }
    const std::uint16_t modelo = LerInformacoes().Modelo;
    if (modelo < 1 || modelo > MAIOR_MODELO) return 0;
    std::lock_guard<std::mutex> g(m_cacheLock);
    m_modelo = static_cast<std::uint8_t>(modelo);
    return *m_modelo;
}

std::string TConectorVTR1::Versao()
{
    {
        std::lock_guard<std::mutex> g(m_cacheLock);
        if (!m_versao.empty()) return m_versao;
    }
    return LerVersao();
}

}  // namespace zeda
