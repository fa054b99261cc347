#pragma once

// The console's settings file "ZEDA.ini": the general settings (section
// "Config" and the networks of section "Networks") and the stored device
// entries (section "Coletores").
//
// Every function that writes reads the whole file, changes it in memory and
// replaces it at once (ArquivoIni::Gravar), so other sections and unknown keys
// survive. Each loading and saving function takes the file's path; the default
// is CaminhoConfigZEDA(). File system errors throw ErroArquivoIni.
//
// The file is meant to be used from the user-interface thread only; the
// functions themselves keep no state and the objects are plain values.

#include "app/ArquivoIni.h"
#include "protocol/TComunicadorVTR1.h"  // TDynArrayPorts, TDynArrayRedeVTR1: what discovery takes
#include "protocol/wire/Codec.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeda {

inline constexpr std::string_view SECAO_CONFIG = "Config";
inline constexpr std::string_view SECAO_REDES = "Networks";
inline constexpr std::string_view SECAO_COLETORES = "Coletores";
inline constexpr std::string_view CHAVE_ARQUIVO_FIRMWARE = "FirmwareFile";
inline constexpr std::string_view CHAVE_PORTAS = "Ports";

// Messages of the checks below, shared by the search options dialog and the
// command line.
inline constexpr std::string_view MSG_PORTAS_INVALIDAS = "Portas inválidas na lista.";
inline constexpr std::string_view MSG_ENDERECO_REDE_INVALIDO = "Endereço de rede inválido.";
inline constexpr std::string_view MSG_MASCARA_INVALIDA = "Máscara de rede inválida.";
inline constexpr std::string_view MSG_COMBINACAO_INVALIDA = "Combinação inválida de IP/máscara.";

// CaminhoConfig("ZEDA.ini").
std::string CaminhoConfigZEDA();

struct TConfiguracaoRede {
    std::string Endereco;  // dotted IPv4
    std::string Mascara;   // dotted IPv4

    bool operator==(const TConfiguracaoRede&) const = default;
};
using TListaConfiguracoesRede = std::vector<TConfiguracaoRede>;

struct TConfiguracaoGeralZEDA {
    std::string ArquivoFirmware;
    TDynArrayPorts Portas;
    TListaConfiguracoesRede Redes;
};

struct TConfiguracaoVTR1 {
    std::string NumSerie;
    std::string EnderecoIP;
    std::uint16_t Porta = 0;
    bool ConsultarDireto = false;  // added by hand, queried directly at every reload
    std::string PastaLocal;        // the tests window's last local folder for this device

    bool operator==(const TConfiguracaoVTR1&) const = default;
};
using TListaConfigVTR1 = std::vector<TConfiguracaoVTR1>;

// ---------------------------------------------------------------- checks

struct ListaPortas {
    TDynArrayPorts Portas;  // every token that is a number from 0 to 65535, in order
    bool Valida = true;     // false: show MSG_PORTAS_INVALIDAS
};

// Splits the "," separated list. The verdict turns false for a token that is
// not a decimal number from 0 to 65535, or that is 5546 or 5548; such a
// 5546 or 5548 is still in the list, a token that is no port at all is not.
ListaPortas LerListaPortas(std::string_view texto);
// The ports joined by "," (empty for none).
std::string PortasComoTexto(const TDynArrayPorts& portas);

enum class VereditoRede { Valida, EnderecoInvalido, MascaraInvalida, CombinacaoInvalida };

// Checks an address and mask typed or read from the file: both must be dotted
// IPv4 addresses and the address must have no bit set where the mask has none.
// When valid and `normalizada` is given, it receives both in dotted form.
VereditoRede ValidarRede(std::string_view endereco, std::string_view mascara, TConfiguracaoRede* normalizada = nullptr);
// The message for a verdict; empty for Valida.
std::string_view MensagemVeredito(VereditoRede veredito);

// The networks for the discovery, in list order (an entry whose texts do not
// convert is left out).
TDynArrayRedeVTR1 RedesComoPares(const TListaConfiguracoesRede& redes);

// ---------------------------------------------------------------- general settings

TConfiguracaoGeralZEDA LerConfiguracaoGeral(const ArquivoIni& arquivo);
// Writes "FirmwareFile" and "Ports", and replaces section "Networks" with one
// line per network in list order (a repeated address keeps the last mask).
void EscreverConfiguracaoGeral(ArquivoIni& arquivo, const TConfiguracaoGeralZEDA& config);

TConfiguracaoGeralZEDA CarregarConfiguracaoGeral(const std::string& caminho = CaminhoConfigZEDA());
void SalvarConfiguracaoGeral(const TConfiguracaoGeralZEDA& config, const std::string& caminho = CaminhoConfigZEDA());

// ---------------------------------------------------------------- device entries

// The value stored for an entry: address (with ":" and the port unless it is
// 5546), the folder in double quotes, and 0 or 1.
std::string TextoConfigVTR1(const TConfiguracaoVTR1& entrada);
// One entry from a line "serial=value" of section "Coletores".
TConfiguracaoVTR1 LerLinhaConfigVTR1(std::string linha);

TListaConfigVTR1 LerConfigsVTR1(const ArquivoIni& arquivo);
TListaConfigVTR1 CarregarConfigsVTR1(const std::string& caminho = CaminhoConfigZEDA());
// Stores the entry under its serial number, replacing what was there.
void SalvarConfigVTR1(const TConfiguracaoVTR1& entrada, const std::string& caminho = CaminhoConfigZEDA());
// Removes the entry stored under this serial number.
void ApagarConfigVTR1(std::string_view numSerie, const std::string& caminho = CaminhoConfigZEDA());

// Appends an entry with only the serial number set and returns it (the
// reference is good until the list changes).
TConfiguracaoVTR1& AdicionarConfigVTR1(TListaConfigVTR1& lista, std::string_view numSerie);
// The first entry whose serial number, or address, equals the text exactly;
// null when none does.
TConfiguracaoVTR1* BuscarConfigPorNumSerie(TListaConfigVTR1& lista, std::string_view numSerie);
const TConfiguracaoVTR1* BuscarConfigPorNumSerie(const TListaConfigVTR1& lista, std::string_view numSerie);
TConfiguracaoVTR1* BuscarConfigPorEndereco(TListaConfigVTR1& lista, std::string_view enderecoIP);
const TConfiguracaoVTR1* BuscarConfigPorEndereco(const TListaConfigVTR1& lista, std::string_view enderecoIP);

}  // namespace zeda
