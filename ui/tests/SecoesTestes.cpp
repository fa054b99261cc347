// The sections of the hardware tests window and the tab each goes to, in the
// order they are stacked. Add a section here with one line.

#include "ui/tests/TSecaoCatraca.h"
#include "ui/tests/TSecaoDispositivos.h"
#include "ui/tests/TSecaoTestes.h"

namespace zeda {

std::vector<SecaoCriada> CriarSecoesTestes(TContextoTestes& contexto)
{
    std::vector<SecaoCriada> secoes;
    (void)contexto;
    secoes.push_back({PaginaTestes::Dispositivos, new TSecaoDispositivos(contexto)});
    secoes.push_back({PaginaTestes::Interno, new TSecaoCatraca(contexto)});
    return secoes;
}

}  // namespace zeda
