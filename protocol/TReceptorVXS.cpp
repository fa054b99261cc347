#include "protocol/TReceptorVXS.h"

#include "protocol/wire/EComunicadorVTR1.h"

namespace zeda {

namespace {
[[noreturn]] void naoImplementado()
{
    throw EComunicadorVTR1("não implementado");
}
}  // namespace

TReceptorVXS::TReceptorVXS(std::shared_ptr<IRelogio> relogio) : m_relogio(std::move(relogio)) {}
void TReceptorVXS::DefinirRelogio(std::shared_ptr<IRelogio>) { naoImplementado(); }
void TReceptorVXS::PrepararEspera(int) { naoImplementado(); }
void TReceptorVXS::AguardarNotificacao(std::uint16_t, int, const std::string&) { naoImplementado(); }
void TReceptorVXS::Registrar(TRespostaVTR1&) { naoImplementado(); }
std::uint16_t TReceptorVXS::Recebidos() const { naoImplementado(); }
std::uint16_t TReceptorVXS::UltimosRecebidos() const { naoImplementado(); }
bool TReceptorVXS::Recebeu(std::uint16_t) const { naoImplementado(); }
int TReceptorVXS::TempoExtra() const { naoImplementado(); }
void TReceptorVXS::DefinirTempoExtra(int) { naoImplementado(); }
int TReceptorVXS::DuracaoUltimaEspera() const { naoImplementado(); }
std::string TReceptorVXS::NomeArquivo() const { naoImplementado(); }
void TReceptorVXS::DefinirNomeArquivo(std::string) { naoImplementado(); }
std::uint16_t TReceptorVXS::SequenciaEsperada() const { naoImplementado(); }
void TReceptorVXS::DefinirSequenciaEsperada(std::uint16_t) { naoImplementado(); }
std::uint32_t TReceptorVXS::TamanhoPedaco() const { naoImplementado(); }
std::uint16_t TReceptorVXS::Sequencia() const { naoImplementado(); }
std::uint32_t TReceptorVXS::TamanhoArquivo() const { naoImplementado(); }
std::uint16_t TReceptorVXS::Status() const { naoImplementado(); }
std::uint16_t TReceptorVXS::IndicePedaco() const { naoImplementado(); }
Bytes TReceptorVXS::Dados() const { naoImplementado(); }
std::uint16_t TReceptorVXS::Comando() const { naoImplementado(); }
std::uint32_t TReceptorVXS::TemplatesAceitos() const { naoImplementado(); }
std::uint32_t TReceptorVXS::TemplatesRecusados() const { naoImplementado(); }
bool TReceptorVXS::Fim() const { naoImplementado(); }
IRelogio& TReceptorVXS::relogio() const { naoImplementado(); }

}  // namespace zeda
