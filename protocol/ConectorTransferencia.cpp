#include <istream>
#include <ostream>

#include "protocol/TConectorVTR1.h"
#include "protocol/TReceptorVXS.h"

namespace zeda {

namespace {
[[noreturn]] void naoImplementado()
{
    throw EComunicadorVTR1("não implementado");
}
}  // namespace

void TConectorVTR1::IniTrans() { naoImplementado(); }
void TConectorVTR1::FimTransf() { naoImplementado(); }
void TConectorVTR1::EnviarArquivo(std::istream&, const std::string&, std::uint32_t) { naoImplementado(); }
std::uint32_t TConectorVTR1::ReceberArquivo(std::ostream&, const std::string&) { naoImplementado(); }
std::uint32_t TConectorVTR1::ListarDir(std::ostream&) { naoImplementado(); }
void TConectorVTR1::ApagArq(const std::string&) { naoImplementado(); }
void TConectorVTR1::RenArq(const std::string&, const std::string&) { naoImplementado(); }
void TConectorVTR1::AtuBase() { naoImplementado(); }
void TConectorVTR1::AtuBaseInc() { naoImplementado(); }
void TConectorVTR1::GerarLC(std::uint16_t) { naoImplementado(); }
bool TConectorVTR1::FimGerarLC(int) { naoImplementado(); }
void TConectorVTR1::CancelarTransferencia() { naoImplementado(); }
void TConectorVTR1::AlterarChaveTransferencia(ByteSpan) { naoImplementado(); }
std::uint32_t TConectorVTR1::TemplatesAceitos() const { naoImplementado(); }
std::uint32_t TConectorVTR1::TemplatesRecusados() const { naoImplementado(); }
int TConectorVTR1::PercentualLC() const { naoImplementado(); }
void TConectorVTR1::IniArq(const std::string&) { naoImplementado(); }
std::uint32_t TConectorVTR1::ReceberPedacos(std::ostream&) { naoImplementado(); }
void TConectorVTR1::operacaoCurta(const TComandoVTR1&, std::uint16_t, const std::string&) { naoImplementado(); }
void TConectorVTR1::enviarSubOperacao(const TComandoVTR1&) { naoImplementado(); }
void TConectorVTR1::enviarFimArquivo() { naoImplementado(); }
void TConectorVTR1::notificarProgresso(std::uint32_t, std::uint32_t) { naoImplementado(); }
TReceptorVXS* TConectorVTR1::receptorExistente() const { naoImplementado(); }
TReceptorVXS& TConectorVTR1::Receptor() { naoImplementado(); }
void TConectorVTR1::DefinirOnProgresso(EventoProgresso) { naoImplementado(); }
TConectorBootLoader& TConectorVTR1::BootLoader() { naoImplementado(); }

}  // namespace zeda
