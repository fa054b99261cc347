// The sections of the hardware tests window and the tab each goes to, in the
// order they are stacked. Add a section here with one line.

#include "ui/tests/TSecaoTestes.h"
#include "ui/tests/TSecaoImagem.h"
#include "ui/tests/TSecaoPWM.h"
#include "ui/tests/TSecaoSerialCartao.h"
#include "ui/tests/TSecaoSom.h"

namespace zeda {

std::vector<SecaoCriada> CriarSecoesTestes(TContextoTestes& contexto)
{
    std::vector<SecaoCriada> secoes;
    (void)contexto;
    secoes.push_back({PaginaTestes::Imagem, new TSecaoImagem(contexto)});
    secoes.push_back({PaginaTestes::Etc, new TSecaoSom(contexto)});
    secoes.push_back({PaginaTestes::Etc, new TSecaoSerialCartao(contexto)});
    secoes.push_back({PaginaTestes::Configuracao, new TSecaoPWM(contexto)});
    return secoes;
}

}  // namespace zeda
