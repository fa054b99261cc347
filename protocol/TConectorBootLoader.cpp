#include "protocol/TConectorBootLoader.h"

#include "protocol/TConectorVTR1.h"

namespace zeda {

namespace {
[[noreturn]] void naoImplementado()
{
    throw EComunicadorVTR1("não implementado");
}
}  // namespace

TConectorBootLoader::TConectorBootLoader(TConectorVTR1& conector) : m_conector(conector) {}
InfoEquipamento TConectorBootLoader::LerInformacoesBootLoader() { naoImplementado(); }
void TConectorBootLoader::PedirInformacoesBootLoader() { naoImplementado(); }
TResultadoBloco TConectorBootLoader::EnviarBloco(bool, ByteSpan) { naoImplementado(); }
TResultadoBloco TConectorBootLoader::LerRespostaBootLoader() { naoImplementado(); }
void TConectorBootLoader::EncerrarBootLoader() { naoImplementado(); }
bool TConectorBootLoader::AguardarBootLoader(int) { naoImplementado(); }
std::uint16_t TConectorBootLoader::ProximoBloco() const { naoImplementado(); }
void TConectorBootLoader::ReceberResposta(RespostaPtr) { naoImplementado(); }
RespostaPtr TConectorBootLoader::TirarUltimaResposta() { naoImplementado(); }
void TConectorBootLoader::DefinirResolvedorMac(ResolvedorMac) { naoImplementado(); }
TResultadoBloco TConectorBootLoader::mapear(TRespostaVTR1&) { naoImplementado(); }
std::array<std::uint8_t, 3> TConectorBootLoader::complementoMac() { naoImplementado(); }

}  // namespace zeda
