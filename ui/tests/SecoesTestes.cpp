// The sections of the hardware tests window and the tab each goes to, in the
// order they are stacked. Add a section here with one line.

#include "ui/tests/TSecaoTestes.h"
#include "ui/tests/TSecaoStress.h"

namespace zeda {

std::vector<SecaoCriada> CriarSecoesTestes(TContextoTestes& contexto)
{
    std::vector<SecaoCriada> secoes;
    (void)contexto;
    secoes.push_back({PaginaTestes::Informacoes, new TSecaoStress(contexto)});
    return secoes;
}

}  // namespace zeda
