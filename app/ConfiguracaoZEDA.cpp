/*
 * Converts the settings file to plain values and back. Loading runs from ArquivoIni::Carregar into
 * the Ler functions, which cut each line into tokens from the left with ProximoToken. Saving loads
 * the file again, changes only its own keys or section in memory, then writes everything with
 * Gravar. The stored-device functions work either on the file or on a list already in memory, and
 * changing one does not change the other.
 */
#include "app/ConfiguracaoZEDA.h"

#include "app/FormasTexto.h"
#include "support/Caminhos.h"
#include "support/Format.h"
#include "support/Texto.h"

namespace zeda {
namespace {

// `field` is a pointer to member, so one loop serves every text field. The return type follows the
// list: a const list yields a const pointer. `list.front()` is only named inside decltype and
// never runs, so an empty list is fine and gives null.
template <typename List, typename Field>
auto findFirst(List& list, std::string_view text, Field field) -> decltype(&list.front())
{
    for (auto& entry : list) {
        if (entry.*field == text) return &entry;
    }
    return nullptr;
}

}  // namespace

std::string CaminhoConfigZEDA()
{
    return CaminhoConfig("ZEDA.ini");
}

// ---------------------------------------------------------------- checks

ListaPortas LerListaPortas(std::string_view texto)
{
    ListaPortas lista;
    // ProximoToken shortens the string it is given, so the loop consumes this copy and ends once
    // it is empty.
    std::string rest(texto);
    while (!rest.empty()) {
        const std::string token = ProximoToken(rest, ",");
        std::uint16_t port = 0;
        // One bad token does not stop the reading. "80,abc,5546" gives the ports 80 and 5546 with
        // Valida false: "abc" is skipped, 5546 is flagged but kept.
        if (!LerPorta(token, port)) {
            lista.Valida = false;
            continue;
        }
        if (port == PORTA_COMANDOS || port == PORTA_IMAGEM) lista.Valida = false;
        lista.Portas.push_back(port);
    }
    return lista;
}

std::string PortasComoTexto(const TDynArrayPorts& portas)
{
    std::string texto;
    for (std::size_t i = 0; i < portas.size(); ++i) {
        if (i > 0) texto += ',';
        texto += std::to_string(portas[i]);
    }
    return texto;
}

VereditoRede ValidarRede(std::string_view endereco, std::string_view mascara, TConfiguracaoRede* normalizada)
{
    Ipv4 address = 0;
    Ipv4 mask = 0;
    if (!TextoParaIP(endereco, address)) return VereditoRede::EnderecoInvalido;
    if (!TextoParaIP(mascara, mask)) return VereditoRede::MascaraInvalida;
    if ((address & ~mask) != 0) return VereditoRede::CombinacaoInvalida;
    // Written only after all checks pass, so on any other verdict the caller's object stays as it
    // was.
    if (normalizada != nullptr) *normalizada = {IPParaTexto(address), IPParaTexto(mask)};
    return VereditoRede::Valida;
}

std::string_view MensagemVeredito(VereditoRede veredito)
{
    switch (veredito) {
    case VereditoRede::Valida:
        return {};
    case VereditoRede::EnderecoInvalido:
        return MSG_ENDERECO_REDE_INVALIDO;
    case VereditoRede::MascaraInvalida:
        return MSG_MASCARA_INVALIDA;
    case VereditoRede::CombinacaoInvalida:
        return MSG_COMBINACAO_INVALIDA;
    }
    return {};
}

TDynArrayRedeVTR1 RedesComoPares(const TListaConfiguracoesRede& redes)
{
    TDynArrayRedeVTR1 pares;
    for (const TConfiguracaoRede& rede : redes) {
        TRedeVTR1 par;
        // A pair goes in only when both texts convert, so the result can be shorter than `redes`
        // and positions need not match.
        if (TextoParaIP(rede.Endereco, par.Endereco) && TextoParaIP(rede.Mascara, par.Mascara)) pares.push_back(par);
    }
    return pares;
}

// ---------------------------------------------------------------- general settings

TConfiguracaoGeralZEDA LerConfiguracaoGeral(const ArquivoIni& arquivo)
{
    TConfiguracaoGeralZEDA config;
    config.ArquivoFirmware = arquivo.LerValor(SECAO_CONFIG, CHAVE_ARQUIVO_FIRMWARE).value_or("");
    // Only the ports are taken and the verdict is dropped: unreadable tokens disappear silently,
    // while 5546 and 5548 stay. A missing key reads as empty text and gives no ports.
    config.Portas = LerListaPortas(arquivo.LerValor(SECAO_CONFIG, CHAVE_PORTAS).value_or("")).Portas;
    // Each line is copied because the two ProximoToken calls below cut it up: first the address
    // before "=", then the mask.
    for (std::string linha : arquivo.LinhasSecao(SECAO_REDES)) {
        const std::string endereco = ProximoToken(linha, "=");
        const std::string mascara = ProximoToken(linha, ",");
        // Hand-edited lines that do not hold a network are dropped here and
        // vanish from the file at the next save.
        TConfiguracaoRede rede;
        if (ValidarRede(endereco, mascara, &rede) == VereditoRede::Valida) config.Redes.push_back(std::move(rede));
    }
    return config;
}

void EscreverConfiguracaoGeral(ArquivoIni& arquivo, const TConfiguracaoGeralZEDA& config)
{
    arquivo.EscreverValor(SECAO_CONFIG, CHAVE_ARQUIVO_FIRMWARE, config.ArquivoFirmware);
    arquivo.EscreverValor(SECAO_CONFIG, CHAVE_PORTAS, PortasComoTexto(config.Portas));
    // The section is emptied first because the loop below only sets keys; without this, networks
    // removed from `config` would stay in the file.
    arquivo.ApagarSecao(SECAO_REDES);
    for (const TConfiguracaoRede& rede : config.Redes)
        arquivo.EscreverValor(SECAO_REDES, rede.Endereco, rede.Mascara);
}

TConfiguracaoGeralZEDA CarregarConfiguracaoGeral(const std::string& caminho)
{
    return LerConfiguracaoGeral(ArquivoIni::Carregar(caminho));
}

void SalvarConfiguracaoGeral(const TConfiguracaoGeralZEDA& config, const std::string& caminho)
{
    // Loading afresh keeps device entries saved since `config` was read. If loading throws, Gravar
    // is not reached.
    ArquivoIni arquivo = ArquivoIni::Carregar(caminho);
    EscreverConfiguracaoGeral(arquivo, config);
    arquivo.Gravar(caminho);
}

// ---------------------------------------------------------------- device entries

std::string TextoConfigVTR1(const TConfiguracaoVTR1& entrada)
{
    return Format("%s,\"%s\",%d", {FormatarEnderecoPorta(entrada.EnderecoIP, entrada.Porta), entrada.PastaLocal,
                                   entrada.ConsultarDireto ? 1 : 0});
}

TConfiguracaoVTR1 LerLinhaConfigVTR1(std::string linha)
{
    TConfiguracaoVTR1 entrada;
    entrada.NumSerie = ProximoToken(linha, "=");
    const EnderecoPorta address = LerEnderecoPorta(ProximoToken(linha, ","));
    entrada.EnderecoIP = address.IP;
    entrada.Porta = address.Porta;
    // An entry whose address does not read keeps what was cut and nothing more.
    if (!address.Valido) return entrada;
    const std::string pasta = ProximoToken(linha, ",");
    // A stored "0" stands for no folder, so PastaLocal stays empty.
    if (pasta != "0") entrada.PastaLocal = pasta;
    const std::string consultar = ProximoToken(linha, ",");
    // A missing last field counts as false, and any text other than "0" counts as true.
    entrada.ConsultarDireto = !consultar.empty() && consultar != "0";
    return entrada;
}

TListaConfigVTR1 LerConfigsVTR1(const ArquivoIni& arquivo)
{
    // No line is filtered out: one with an unreadable address still becomes an entry.
    TListaConfigVTR1 lista;
    for (std::string& linha : arquivo.LinhasSecao(SECAO_COLETORES))
        lista.push_back(LerLinhaConfigVTR1(std::move(linha)));
    return lista;
}

TListaConfigVTR1 CarregarConfigsVTR1(const std::string& caminho)
{
    return LerConfigsVTR1(ArquivoIni::Carregar(caminho));
}

void SalvarConfigVTR1(const TConfiguracaoVTR1& entrada, const std::string& caminho)
{
    ArquivoIni arquivo = ArquivoIni::Carregar(caminho);
    // The serial number is the key, so saving under a changed serial adds a line and leaves the
    // old one until ApagarConfigVTR1 removes it.
    arquivo.EscreverValor(SECAO_COLETORES, entrada.NumSerie, TextoConfigVTR1(entrada));
    arquivo.Gravar(caminho);
}

void ApagarConfigVTR1(std::string_view numSerie, const std::string& caminho)
{
    ArquivoIni arquivo = ArquivoIni::Carregar(caminho);
    arquivo.ApagarChave(SECAO_COLETORES, numSerie);
    arquivo.Gravar(caminho);
}

TConfiguracaoVTR1& AdicionarConfigVTR1(TListaConfigVTR1& lista, std::string_view numSerie)
{
    // Duplicates are not checked. A second entry with the same serial would stay hidden from
    // BuscarConfigPorNumSerie, which stops at the first match.
    TConfiguracaoVTR1& entrada = lista.emplace_back();
    entrada.NumSerie = std::string(numSerie);
    return entrada;
}

TConfiguracaoVTR1* BuscarConfigPorNumSerie(TListaConfigVTR1& lista, std::string_view numSerie)
{
    // The pointer leads into the vector itself, so adding or removing entries can invalidate it.
    return findFirst(lista, numSerie, &TConfiguracaoVTR1::NumSerie);
}

const TConfiguracaoVTR1* BuscarConfigPorNumSerie(const TListaConfigVTR1& lista, std::string_view numSerie)
{
    return findFirst(lista, numSerie, &TConfiguracaoVTR1::NumSerie);
}

TConfiguracaoVTR1* BuscarConfigPorEndereco(TListaConfigVTR1& lista, std::string_view enderecoIP)
{
    // This compares text, not addresses. An empty text matches the first entry that has no address
    // yet, such as one fresh from AdicionarConfigVTR1.
    return findFirst(lista, enderecoIP, &TConfiguracaoVTR1::EnderecoIP);
}

const TConfiguracaoVTR1* BuscarConfigPorEndereco(const TListaConfigVTR1& lista, std::string_view enderecoIP)
{
    return findFirst(lista, enderecoIP, &TConfiguracaoVTR1::EnderecoIP);
}

}  // namespace zeda
