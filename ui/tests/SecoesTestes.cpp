// The sections of the hardware tests window and the tab each goes to, in the
// order they are stacked. Add a section here with one line.

#include "ui/tests/TSecaoCatraca.h"
#include "ui/tests/TSecaoDispositivos.h"
#include "ui/tests/TSecaoTestes.h"
#include "ui/tests/TSecaoChave.h"
#include "ui/tests/TSecaoManutencao.h"
#include "ui/tests/TSecaoMensagens.h"
#include "ui/tests/TSecaoPin.h"
#include "ui/tests/TSecaoTecladoRemoto.h"
#include "ui/tests/TSecaoArquivos.h"
#include "ui/tests/TSecaoConfiguracao.h"
#include "ui/tests/TSecaoConfigIP.h"
#include "ui/tests/TSecaoDebugIP.h"
#include "ui/tests/TSecaoNotificacoes.h"
#include "ui/tests/TSecaoImagem.h"
#include "ui/tests/TSecaoPWM.h"
#include "ui/tests/TSecaoSerialCartao.h"
#include "ui/tests/TSecaoSom.h"
#include "ui/tests/TSecaoStress.h"

namespace zeda {

// Creates the sections with plain new and hands them to the caller: TFormTestes puts each into the
// stack of its tab and deletes them in its destructor. The order here decides two things: sections
// of the same tab stack from top to bottom in it, and the window calls its sections in it. On the
// Informacoes tab, for example, TSecaoStress comes first, then TSecaoChave and TSecaoDebugIP, all
// below the identification group the window has already inserted.
std::vector<SecaoCriada> CriarSecoesTestes(TContextoTestes& contexto)
{
    std::vector<SecaoCriada> secoes;
    (void)contexto;
    secoes.push_back({PaginaTestes::Informacoes, new TSecaoStress(contexto)});
    secoes.push_back({PaginaTestes::Informacoes, new TSecaoChave(contexto)});
    secoes.push_back({PaginaTestes::Informacoes, new TSecaoDebugIP(contexto)});
    secoes.push_back({PaginaTestes::Dispositivos, new TSecaoDispositivos(contexto)});
    secoes.push_back({PaginaTestes::Mensagens, new TSecaoMensagens(contexto)});
    secoes.push_back({PaginaTestes::Imagem, new TSecaoImagem(contexto)});
    secoes.push_back({PaginaTestes::Imagem, new TSecaoTecladoRemoto(contexto)});
    secoes.push_back({PaginaTestes::Notificacoes, new TSecaoNotificacoes(contexto)});
    secoes.push_back({PaginaTestes::Configuracao, new TSecaoConfiguracao(contexto)});
    secoes.push_back({PaginaTestes::Configuracao, new TSecaoPWM(contexto)});
    secoes.push_back({PaginaTestes::Etc, new TSecaoPin(contexto)});
    secoes.push_back({PaginaTestes::Etc, new TSecaoSom(contexto)});
    secoes.push_back({PaginaTestes::Etc, new TSecaoSerialCartao(contexto)});
    secoes.push_back({PaginaTestes::Etc, new TSecaoManutencao(contexto)});
    secoes.push_back({PaginaTestes::Arquivos, new TSecaoArquivos(contexto)});
    secoes.push_back({PaginaTestes::ConfigurarIP, new TSecaoConfigIP(contexto)});
    // The window hides the Interno tab when it builds its pages, but this section is still created
    // and receives the same calls as the others.
    secoes.push_back({PaginaTestes::Interno, new TSecaoCatraca(contexto)});
    return secoes;
}

}  // namespace zeda
