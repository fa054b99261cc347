/*
 * Maps a fixed array of sixteen rows to numbered keys in one INI section and back. The two
 * functions on an ArquivoIni do the mapping, and the two on a path add loading and saving around
 * them. A row without a value is stored as a missing key, so writing removes keys as well as
 * setting them.
 */
#include "app/ArquivoConfiguracoes.h"

#include "support/Format.h"

#include <filesystem>
#include <system_error>

namespace zeda {

namespace {

std::string valueKey(int n)
{
    return "Value" + std::to_string(n);
}

std::string useKey(int n)
{
    return "Use" + std::to_string(n);
}

// An absent key and a text that is not an integer give the same empty result; callers decide what
// that stands for.
std::optional<std::int64_t> readInteger(const ArquivoIni& arquivo, const std::string& chave)
{
    const std::optional<std::string> texto = arquivo.LerValor(SECAO_CONFIGURACAO, chave);
    std::int64_t valor = 0;
    if (!texto || !LerInteiro(*texto, valor)) return std::nullopt;
    return valor;
}

}  // namespace

void EscreverConfiguracoes(ArquivoIni& arquivo, const ConfiguracoesArquivo& configuracoes)
{
    for (int n = 1; n <= NUM_CONFIGURACOES_ARQUIVO; ++n) {
        const ConfiguracaoArquivo& c = configuracoes[static_cast<std::size_t>(n - 1)];
        if (c.Valor) {
            arquivo.EscreverValor(SECAO_CONFIGURACAO, valueKey(n), std::to_string(*c.Valor));
        } else {
            // Without the removal, a value left from an earlier save would be read back for a row
            // that now has none.
            arquivo.ApagarChave(SECAO_CONFIGURACAO, valueKey(n));
        }
        arquivo.EscreverValor(SECAO_CONFIGURACAO, useKey(n), c.Usar ? "1" : "0");
    }
}

ConfiguracoesArquivo LerConfiguracoes(const ArquivoIni& arquivo)
{
    ConfiguracoesArquivo configuracoes;
    for (int n = 1; n <= NUM_CONFIGURACOES_ARQUIVO; ++n) {
        ConfiguracaoArquivo& c = configuracoes[static_cast<std::size_t>(n - 1)];
        // -1 is what the window reads for an absent key, so it means "no value".
        c.Valor = readInteger(arquivo, valueKey(n));
        // An empty optional does not compare equal to -1, so a row already without a value passes
        // through unchanged.
        if (c.Valor == -1) c.Valor.reset();
        // Any non-zero integer marks the row, so 2 counts as well as 1; an absent or unreadable
        // key leaves it unmarked.
        c.Usar = readInteger(arquivo, useKey(n)).value_or(0) != 0;
    }
    return configuracoes;
}

void SalvarArquivoConfiguracoes(const std::string& caminho, const ConfiguracoesArquivo& configuracoes)
{
    ArquivoIni arquivo = ArquivoIni::Carregar(caminho);
    EscreverConfiguracoes(arquivo, configuracoes);
    arquivo.Gravar(caminho);
}

ConfiguracoesArquivo CarregarArquivoConfiguracoes(const std::string& caminho)
{
    std::error_code erro;
    // ArquivoIni::Carregar would take a missing file for an empty one, so existence is tested
    // here. The error_code form returns false instead of throwing when the path cannot be
    // examined, and a folder is refused too.
    if (!std::filesystem::is_regular_file(caminho, erro)) {
        throw ErroArquivoIni(Format("O arquivo \"%s\" não existe.", {caminho}));
    }
    return LerConfiguracoes(ArquivoIni::Carregar(caminho));
}

}  // namespace zeda
