// The sections of the hardware tests window and the tab each goes to, in the
// order they are stacked. Add a section here with one line.

#include "ui/tests/TSecaoTestes.h"
#include "ui/tests/TSecaoArquivos.h"
#include "ui/tests/TSecaoConfiguracao.h"

namespace zeda {

std::vector<SecaoCriada> CriarSecoesTestes(TContextoTestes& contexto)
{
    std::vector<SecaoCriada> secoes;
    (void)contexto;
    secoes.push_back({PaginaTestes::Configuracao, new TSecaoConfiguracao(contexto)});
    secoes.push_back({PaginaTestes::Arquivos, new TSecaoArquivos(contexto)});
    return secoes;
}

}  // namespace zeda
