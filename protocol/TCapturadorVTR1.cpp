#include "protocol/TCapturadorVTR1.h"

#include <utility>

#include "protocol/TComunicadorVTR1.h"

namespace zeda {

TCapturadorVTR1::TCapturadorVTR1(TComunicadorVTR1& comunicador, std::string ip)
    : m_comunicador(comunicador), m_ip(std::move(ip))
{
    m_comunicador.RegistrarCaptura(*this);
}

TCapturadorVTR1::~TCapturadorVTR1()
{
    m_comunicador.RemoverCaptura(*this);
}

std::string TCapturadorVTR1::IP() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_ip;
}

void TCapturadorVTR1::DefinirIP(std::string ip)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_ip = std::move(ip);
}

void TCapturadorVTR1::ReceberDatagramaImagem(const TDatagramaUdp& /*datagrama*/)
{
}

void TCapturadorVTR1::EnviarConfirmacaoPendente()
{
}

std::optional<TQuadroParado> TCapturadorVTR1::VerificarQuadroParado(int /*segundos*/)
{
    return std::nullopt;
}

void TCapturadorVTR1::EntregarIncompleto(int /*faltando*/)
{
}

}  // namespace zeda
