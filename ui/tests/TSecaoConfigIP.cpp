/*
 * Changes a device's own IP address, netmask and gateway, and the server address it uses, and
 * shows the present settings beside the new ones. configurar checks the input, sends the changes
 * and then tests the device at its new address. Models fall into two groups by
 * ModeloConfiguraGateway: one takes a netmask and gateway, the other may need the server's MAC,
 * which buscarMac looks up or the user types. m_macServidor counts only while m_macAchado is true,
 * and m_timerMac delays the lookup while an address is being typed. The entries of m_servidor
 * follow the order of m_locais, so that an index into one serves for the other.
 */
#include "ui/tests/TSecaoConfigIP.h"

#include "app/ConfigRede.h"
#include "app/FormasTexto.h"
#include "app/TomadaServidor.h"
#include "protocol/TConectorVTR1.h"
#include "ui/common/Mensagens.h"
#include "ui/common/TextosSistema.h"
#include "ui/tests/RotinasTestes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zeda {

namespace {

// agendarBusca restarts this wait at each change, so the lookup runs three seconds after the last
// one: edits at 0 s and 2 s lead to a single lookup at 5 s.
constexpr int ESPERA_BUSCA_MAC_MS = 3000;
const QString MAC_ZERO = QStringLiteral("00:00:00:00:00:00");
// Shown in the MAC field when the address to look up does not parse.
const QString MAC_INVALIDO = QStringLiteral("--:--:--:--:--:--");

QLineEdit* campo(QWidget* pai, const char* nome, bool somenteLeitura = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(somenteLeitura);
    return e;
}

QCheckBox* caixa(QWidget* pai, const char* nome, bool marcada)
{
    auto* c = new QCheckBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setChecked(marcada);
    return c;
}

// Quiet parse: the choice of a local address must not raise message boxes.
bool ipDe(const QString& texto, Ipv4& ip)
{
    return TextoParaIP(texto.trimmed().toStdString(), ip);
}

}  // namespace

// The controls must exist before they are connected and given texts. Connecting after the starting
// values are set also keeps the handlers from running on a half-built page.
TSecaoConfigIP::TSecaoConfigIP(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secaoConfigIP"));
    criarControles();
    ligarEventos();
    Retraduzir();
}

void TSecaoConfigIP::criarControles()
{
    m_teste = new QLabel(QStringLiteral("---"), this);
    m_teste->setObjectName(QStringLiteral("lblConfigIPTeste"));
    m_rotuloEnviar = new QLabel(this);
    m_broadcast = new QRadioButton(this);
    m_broadcast->setObjectName(QStringLiteral("rdbBroadcast"));
    m_broadcast->setChecked(true);
    m_ipAtual = new QRadioButton(this);
    m_ipAtual->setObjectName(QStringLiteral("rdbIPAtual"));
    m_rotuloSerie = new QLabel(this);
    m_numSerie = campo(this, "edtConfigIPNumeroSerie");
    m_alterarTerminal = caixa(this, "chkAlterarIPTerminal", true);
    m_ipTerminal = campo(this, "edtEnderecoIPTerminal");
    m_mascara = caixa(this, "chkMascaraRede", false);
    m_mascaraEdit = campo(this, "edtMascaraRede", true);
    m_usaGateway = caixa(this, "chkUsaGateway", false);
    m_gateway = campo(this, "edtEnderecoIPGateway", true);
    m_nenhumGateway = caixa(this, "chkNenhumGateway", false);
    // "nenhum" has a meaning only with the gateway box ticked; aoUsaGateway enables it.
    m_nenhumGateway->setEnabled(false);
    m_alterarServidor = caixa(this, "chkAlterarIPServidor", true);
    // Starts as a plain list, which fits "esta máquina" being ticked: the server is then one of
    // this computer's addresses. It becomes editable when that box is unticked.
    m_servidor = new QComboBox(this);
    m_servidor->setObjectName(QStringLiteral("cboEnderecoIPServidor"));
    m_estaMaquina = caixa(this, "chkIPServidorEstaMaquina", true);
    m_rotuloIndice = new QLabel(this);
    m_indServidor = new QComboBox(this);
    m_indServidor->setObjectName(QStringLiteral("cboIndServidor"));
    // The position in the list equals the number shown, and currentIndex() is what configurar and
    // limpar send.
    m_indServidor->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    m_limpar = new QPushButton(this);
    m_limpar->setObjectName(QStringLiteral("btnLimparServidor"));
    m_macRotulo = new QLabel(this);
    m_mac = campo(this, "edtMacDestino", true);
    // The label's text has a mnemonic (&MAC), and the buddy is the field that receives the focus
    // for it.
    m_macRotulo->setBuddy(m_mac);
    m_macAutomatico = caixa(this, "chkMacAutomatico", true);
    m_usaGatewayVTR1 = caixa(this, "chkUsaGatewayVTR1", false);
    // Disabled from the start, as regraGatewayVTR1 would leave it while "esta máquina" is ticked.
    m_usaGatewayVTR1->setEnabled(false);
    m_gatewayVTR1 = campo(this, "edtEnderecoIPGatewayVTR1", true);
    m_gatewayVTR1->setEnabled(false);
    m_configurar = new QPushButton(this);
    m_configurar->setObjectName(QStringLiteral("btnConfigurarIP"));

    m_grupoAtual = new QGroupBox(this);
    m_grupoAtual->setObjectName(QStringLiteral("grpConfiguracaoAtual"));
    m_terminalAtu = campo(m_grupoAtual, "edtEnderecoIPTerminalAtu", true);
    m_mascaraAtu = campo(m_grupoAtual, "edtMascaraRedeAtu", true);
    m_servidorAtu = campo(m_grupoAtual, "edtEnderecoIPServidorAtu", true);
    m_macAtu = campo(m_grupoAtual, "edtMacDestinoAtu", true);
    m_gatewayAtu = campo(m_grupoAtual, "edtEnderecoIPGatewayAtu", true);
    m_rotuloTerminalAtu = new QLabel(m_grupoAtual);
    m_rotuloMascaraAtu = new QLabel(m_grupoAtual);
    m_rotuloServidorAtu = new QLabel(m_grupoAtual);
    m_rotuloMacAtu = new QLabel(m_grupoAtual);
    m_rotuloGatewayAtu = new QLabel(m_grupoAtual);
    // Which server entry the current group shows; only entry 0 is ever read.
    m_abasServidor = new QTabBar(m_grupoAtual);
    m_abasServidor->setObjectName(QStringLiteral("tbcIndServidor"));
    for (const char* aba : {"0", "1", "2"})
        m_abasServidor->addTab(QString::fromLatin1(aba));
    // With the tabs hidden the user cannot leave tab 0, the one for which atualizarAtual reads the
    // device.
    m_abasServidor->setVisible(false);

    m_timerMac = new QTimer(this);
    m_timerMac->setObjectName(QStringLiteral("tmrAcharEnderecoMacServidor"));
    m_timerMac->setInterval(ESPERA_BUSCA_MAC_MS);
    m_timerMac->setSingleShot(true);

    auto* novo = new QGridLayout;
    // l is the current row; the last widget of each row uses l++ to move on to the next.
    int l = 0;
    auto* enviar = new QHBoxLayout;
    enviar->addWidget(m_broadcast);
    enviar->addWidget(m_ipAtual);
    enviar->addStretch();
    novo->addWidget(m_rotuloEnviar, l, 0);
    novo->addLayout(enviar, l++, 1, 1, 2);
    novo->addWidget(m_rotuloSerie, l, 0);
    novo->addWidget(m_numSerie, l++, 1);
    novo->addWidget(m_alterarTerminal, l, 0);
    novo->addWidget(m_ipTerminal, l++, 1);
    novo->addWidget(m_mascara, l, 0);
    novo->addWidget(m_mascaraEdit, l++, 1);
    novo->addWidget(m_usaGateway, l, 0);
    novo->addWidget(m_gateway, l, 1);
    novo->addWidget(m_nenhumGateway, l++, 2);
    novo->addWidget(m_alterarServidor, l, 0);
    novo->addWidget(m_servidor, l, 1);
    novo->addWidget(m_estaMaquina, l++, 2);
    novo->addWidget(m_rotuloIndice, l, 0);
    novo->addWidget(m_indServidor, l, 1);
    novo->addWidget(m_limpar, l++, 2);
    novo->addWidget(m_macRotulo, l, 0);
    novo->addWidget(m_mac, l, 1);
    novo->addWidget(m_macAutomatico, l++, 2);
    novo->addWidget(m_usaGatewayVTR1, l, 0);
    novo->addWidget(m_gatewayVTR1, l++, 1);
    novo->addWidget(m_configurar, l, 1);
    novo->addWidget(m_teste, ++l, 0, 1, 3);

    auto* atual = new QGridLayout(m_grupoAtual);
    const std::pair<QLabel*, QLineEdit*> linhas[] = {{m_rotuloTerminalAtu, m_terminalAtu},
                                                     {m_rotuloMascaraAtu, m_mascaraAtu},
                                                     {m_rotuloServidorAtu, m_servidorAtu},
                                                     {m_rotuloMacAtu, m_macAtu},
                                                     {m_rotuloGatewayAtu, m_gatewayAtu}};
    int a = 0;
    atual->addWidget(m_abasServidor, a++, 0, 1, 2);
    for (const auto& [rotulo, edit] : linhas) {
        atual->addWidget(rotulo, a, 0);
        atual->addWidget(edit, a++, 1);
    }
    // After the loop a is the row below the last field; giving it the stretch keeps the fields
    // together at the top.
    atual->setRowStretch(a, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(novo, 3);
    layout->addWidget(m_grupoAtual, 2);
}

// The check boxes are connected by clicked, so a setChecked in the code does not run their
// handlers, and whoever calls it must update the dependent controls itself.
void TSecaoConfigIP::ligarEventos()
{
    connect(m_configurar, &QPushButton::clicked, this, guarded([this] { configurar(); }));
    connect(m_limpar, &QPushButton::clicked, this, guarded([this] { limpar(); }));
    connect(m_estaMaquina, &QCheckBox::clicked, this, guarded([this] { aoEstaMaquina(); }));
    // Both signals are needed: a combo box that is not editable reports only the index change,
    // while typing into an editable one reports only the text. When both come for one choice, the
    // second just repeats the first.
    connect(m_servidor, &QComboBox::editTextChanged, this, guarded([this] { aoServidorAlterado(); }));
    connect(m_servidor, &QComboBox::currentIndexChanged, this, guarded([this] { aoServidorAlterado(); }));
    connect(m_macAutomatico, &QCheckBox::clicked, this, guarded([this] { aoAutomatico(); }));
    connect(m_usaGatewayVTR1, &QCheckBox::clicked, this, guarded([this] { aoUsaGatewayVTR1(); }));
    // textChanged also comes from clear() and setText in the code; aoGatewayVTR1Alterado filters
    // those out by looking at its box.
    connect(m_gatewayVTR1, &QLineEdit::textChanged, this, guarded([this] { aoGatewayVTR1Alterado(); }));
    connect(m_usaGateway, &QCheckBox::clicked, this, guarded([this] { aoUsaGateway(); }));
    connect(m_nenhumGateway, &QCheckBox::clicked, this, guarded([this] { aoNenhumGateway(); }));
    connect(m_mascara, &QCheckBox::clicked, this, guarded([this] { aoMascara(); }));
    connect(m_alterarTerminal, &QCheckBox::clicked, this, guarded([this] { aoAlterarTerminal(); }));
    connect(m_abasServidor, &QTabBar::currentChanged, this, guarded([this](int aba) { atualizarAtual(aba); }));
    connect(m_timerMac, &QTimer::timeout, this, guarded([this] {
                m_timerMac->stop();
                buscarMac();
            }));
}

void TSecaoConfigIP::Retraduzir()
{
    m_rotuloEnviar->setText(tr("Enviar para"));
    m_broadcast->setText(tr("Broadcast"));
    m_ipAtual->setText(tr("IP atual"));
    m_rotuloSerie->setText(tr("Núm. de série:"));
    m_alterarTerminal->setText(tr("Alterar IP do terminal:"));
    m_mascara->setText(tr("Máscara de rede:"));
    m_usaGateway->setText(tr("Gateway:"));
    m_nenhumGateway->setText(tr("nenhum"));
    m_alterarServidor->setText(tr("Alterar IP do servidor:"));
    m_estaMaquina->setText(tr("esta máquina"));
    m_rotuloIndice->setText(tr("Índice servidor:"));
    m_limpar->setText(tr("Limpar"));
    m_macRotulo->setText(tr("&MAC servidor/gateway:"));
    m_macAutomatico->setText(tr("automático"));
    m_usaGatewayVTR1->setText(tr("usar IP do gateway:"));
    m_configurar->setText(tr("Configurar"));
    m_grupoAtual->setTitle(tr("Configuração atual"));
    m_rotuloTerminalAtu->setText(tr("IP do terminal:"));
    m_rotuloMascaraAtu->setText(tr("Máscara de rede:"));
    m_rotuloServidorAtu->setText(tr("IP do servidor:"));
    m_rotuloMacAtu->setText(tr("MAC servidor:"));
    m_rotuloGatewayAtu->setText(tr("Gateway:"));
}

// Shows the fields that apply to the current model and hides the others; the two lists below are
// complementary.
void TSecaoConfigIP::AoAtivar()
{
    // Models that take a netmask and gateway find the server's MAC themselves.
    const bool gatewayERede = ModeloConfiguraGateway(m_contexto.Estado().modelo);
    // The element type is spelled out because the list mixes pointers to different widget classes,
    // from which none could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{m_mascara, m_mascaraEdit, m_mascaraAtu, m_rotuloMascaraAtu,
                                                      m_usaGateway, m_gateway, m_nenhumGateway, m_gatewayAtu,
                                                      m_rotuloGatewayAtu}) {
        w->setVisible(gatewayERede);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_macRotulo, m_mac, m_macAutomatico, m_usaGatewayVTR1,
                                                      m_gatewayVTR1, m_macAtu, m_rotuloMacAtu}) {
        w->setVisible(!gatewayERede);
    }
    // The server is this computer: the device finds its MAC itself.
    if (macNecessario() && m_estaMaquina->isChecked()) m_mac->setText(MAC_ZERO);
    atualizarTerminalAtual();
}

void TSecaoConfigIP::AoDesativar()
{
    // A lookup still waiting must not run, with its busy cursor, after the page was left.
    m_timerMac->stop();
}

void TSecaoConfigIP::AoFechar()
{
    m_timerMac->stop();
}

// Fills the serial number and the address from the device selected in the window. The field then
// equals the current address, which configurar takes as "not changed".
void TSecaoConfigIP::AoSelecionar()
{
    m_numSerie->setText(m_contexto.NumSerieTexto());
    // Only the IP part is wanted here; the window's text may carry a port as well.
    m_ipTerminal->setText(QString::fromStdString(LerEnderecoPorta(m_contexto.EnderecoTexto().toStdString()).IP));
    atualizarTerminalAtual();
}

void TSecaoConfigIP::AoMudarEndereco()
{
    atualizarTerminalAtual();
}

// Reads the computer's addresses again each time the page shows, since they can change while the
// window is open.
void TSecaoConfigIP::AoMostrarPagina()
{
    atualizarTerminalAtual();
    m_locais = EnderecosIPLocais();
    {
        // Clearing and filling the box would otherwise emit changes, and aoServidorAlterado would
        // schedule MAC lookups for addresses nobody chose.
        const QSignalBlocker bloqueio(m_servidor);
        // clear() loses a typed address, so it is saved first and put back if the box is editable.
        const QString texto = m_servidor->currentText();
        m_servidor->clear();
        for (const Ipv4 ip : m_locais)
            m_servidor->addItem(QString::fromStdString(IPParaTexto(ip)));
        m_servidor->setEditable(!m_estaMaquina->isChecked());
        if (m_servidor->isEditable()) m_servidor->setEditText(texto);
    }
    // Chosen here because atualizarAtual returns early while communication is off. When it does
    // read the device, it chooses again with the netmask just received.
    if (m_estaMaquina->isChecked()) escolherEnderecoLocal();
    atualizarAtual(m_abasServidor->currentIndex());
}

void TSecaoConfigIP::atualizarTerminalAtual()
{
    m_terminalAtu->setText(QString::fromStdString(LerEnderecoPorta(m_contexto.EnderecoTexto().toStdString()).IP));
}

// True only for a known model that takes no netmask and gateway. The MAC handlers ask this first
// and leave the other models alone.
bool TSecaoConfigIP::macNecessario() const
{
    // An unknown model (0) does not need it.
    const int modelo = m_contexto.Estado().modelo;
    return modelo != 0 && !ModeloConfiguraGateway(modelo);
}

// repaint draws at once. A normal update would wait for the event loop, which cannot run while the
// blocking calls that follow are in progress.
void TSecaoConfigIP::mostrarTeste(const QString& texto)
{
    m_teste->setText(texto);
    m_teste->repaint();
}

// Works in three stages: all the input is checked, then the changes are sent, then the device is
// asked for its serial number at the new address. Each return before the connector is pointed at
// its target leaves the device's settings unchanged.
void TSecaoConfigIP::configurar()
{
    if (!m_contexto.VerificarComunicacao()) return;
    const bool precisaMac = macNecessario();
    atualizarTerminalAtual();
    mostrarTeste(tr("Validando..."));
    const bool alterarTerminal = m_alterarTerminal->isChecked();
    const bool alterarServidor = m_alterarServidor->isChecked();
    if (!alterarTerminal && !alterarServidor) {
        showMessage(m_contexto.Janela(), tr("Marque pelo menos uma opção para alterar."));
        return;
    }

    std::string alvo;
    // With broadcast chosen this port stays; only "IP atual" takes the port from the window's
    // address.
    std::uint16_t porta = PORTA_COMANDOS;
    if (m_ipAtual->isChecked()) {
        const EnderecoPorta e = LerEnderecoPorta(m_contexto.EnderecoTexto().toStdString());
        if (!e.Valido) {
            showMessage(m_contexto.Janela(), tr("IP:porta inválido: ") + QString::fromStdString(e.IP));
            return;
        }
        alvo = e.IP;
        porta = e.Porta;
    }

    const std::string serie = m_numSerie->text().trimmed().toStdString();
    NumSerie lida{};
    // The parsed number is not used further; this only checks the text, which is what gets sent.
    if (!TextoParaSerie(serie, lida)) {
        showMessage(m_contexto.Janela(), tr("Número de série inválido"));
        m_numSerie->setFocus();
        return;
    }

    const QString novoIP = m_ipTerminal->text().trimmed();
    if (alterarTerminal) {
        const std::optional<Ipv4> ip = LerIPv4(m_ipTerminal);
        if (!ip) return;
        if (m_mascara->isChecked() && !LerIPv4(m_mascaraEdit)) return;
        // An unchanged address is already the device's own, so looking for a conflict would find
        // the device itself.
        if (novoIP != m_terminalAtu->text()) {
            std::optional<std::string> conflito;
            {
                // The inner block ends the busy cursor before a message box can open.
                CursorOcupado ocupado;
                conflito = ConflitoIP(*ip, m_contexto.DispositivosConhecidos(), PrefixoMacFabricante(),
                                      FontesConflitoSistema());
            }
            if (conflito) {
                // Translated line by line.
                std::string linhas = *conflito;
                // Each pass removes one carriage return that stands before a line feed, turning
                // "a\r\nb" into "a\nb", until no such pair is left.
                for (std::size_t i; (i = linhas.find("\r\n")) != std::string::npos;)
                    linhas.erase(i, 1);
                showMessage(m_contexto.Janela(), TraduzirSistema(linhas));
                return;
            }
        }
    }

    std::optional<Ipv4> servidor;
    if (alterarServidor) {
        if (m_usaGateway->isChecked() && !m_nenhumGateway->isChecked() && !LerIPv4(m_gateway)) return;
        servidor = LerIPv4(m_servidor);
        if (!servidor) return;
        if (precisaMac) {
            if (m_macAutomatico->isChecked()) {
                // A lookup is still waiting for its delay. It runs now, because its result is
                // needed in the next check.
                if (m_timerMac->isActive() && !m_macAchado) {
                    m_timerMac->stop();
                    buscarMac();
                }
                // With "esta máquina" no MAC is required, so a missing one is no obstacle.
                if (!m_estaMaquina->isChecked() && !m_macAchado) {
                    showMessage(m_contexto.Janela(), tr("Endereço MAC não encontrado - tente informar manualmente."));
                    return;
                }
            } else {
                const std::optional<Mac> mac = LerMacDigitado(m_mac->text().toStdString());
                if (!mac) {
                    showMessage(m_contexto.Janela(), tr("Endereço MAC inválido."));
                    return;
                }
                // A typed MAC goes into the same pair of fields as one found by the lookup, so the
                // sending below need not tell them apart.
                m_macServidor = *mac;
                m_macAchado = true;
            }
        }
    }

    TConectorVTR1& conector = m_contexto.Conector();
    conector.DefinirIP(alvo);
    conector.DefinirPorta(porta);
    mostrarTeste(tr("Configurando..."));
    if (alterarTerminal) {
        DestinoIP destino;
        destino.IP = novoIP.toStdString();
        // The mask is filled in only when its box is ticked. Mask and gateway travel with the
        // terminal's address, so they are not sent when that box is unticked.
        if (m_mascara->isChecked()) destino.Mascara = m_mascaraEdit->text().trimmed().toStdString();
        destino.AlterarGateway = m_usaGateway->isChecked();
        destino.SemGateway = m_nenhumGateway->isChecked();
        destino.Gateway = m_gateway->text().trimmed().toStdString();
        conector.ConfigurarIP(serie, MontarDestinoIP(destino, ModeloConfiguraGateway(m_contexto.Estado().modelo)));
    }
    if (alterarServidor) {
        TInfoIP info;
        info.IP = *servidor;
        // Zeros: the device finds the server's MAC itself.
        if (precisaMac && !m_estaMaquina->isChecked()) info.MAC = m_macServidor;
        conector.AlterarConfiguracaoServidor(serie, info, static_cast<std::uint16_t>(m_indServidor->currentIndex()));
        // atualizarAtual reads through the connector, which must point at the device's new address
        // by then.
        conector.DefinirIP(novoIP.toStdString());
        atualizarAtual(m_abasServidor->currentIndex());
    }
    // Needed when only the terminal changed, since the block above was skipped. When only the
    // server changed, novoIP is the current address, which aoAlterarTerminal put back in the field
    // on unticking.
    conector.DefinirIP(novoIP.toStdString());

    // The test: the device must answer at its new address with its serial.
    try {
        const std::string resposta = conector.LerNumSerie();
        // An answer alone is not enough: another device could be at that address, and the serial
        // number tells them apart.
        if (resposta != serie) {
            mostrarTeste(tr("Teste falhou: IP ") + novoIP + tr(" retornou num.série ") +
                         QString::fromStdString(resposta) + tr(" mas deveria ser ") + QString::fromStdString(serie));
            return;
        }
    } catch (const EComunicadorVTR1&) {
        mostrarTeste(tr("Teste falhou: sem resposta"));
        return;
    }
    mostrarTeste(tr("OK! Teste funcionou"));
    // Reached only when the test passed, so after a failed one the window keeps the address it
    // had.
    m_contexto.DefinirEnderecoTexto(
        QString::fromStdString(FormatarEnderecoPorta(novoIP.toStdString(), conector.Porta())));
    m_contexto.SalvarSelecao();
    atualizarTerminalAtual();
}

// Clears the server entry whose number is chosen in m_indServidor. As in configurar, the address
// and the serial number are checked before the connector is touched.
void TSecaoConfigIP::limpar()
{
    if (!m_contexto.VerificarComunicacao()) return;
    std::string alvo;
    if (m_ipAtual->isChecked()) {
        const std::optional<Ipv4> ip = LerIPv4(m_contexto.EnderecoTexto(), m_contexto.Janela());
        if (!ip) return;
        alvo = IPParaTexto(*ip);
    }
    const std::string serie = m_contexto.NumSerieTexto().trimmed().toStdString();
    NumSerie lida{};
    if (!TextoParaSerie(serie, lida)) {
        showMessage(m_contexto.Janela(), tr("Número de série inválido"));
        return;
    }
    TConectorVTR1& conector = m_contexto.Conector();
    conector.DefinirIP(alvo);
    mostrarTeste(tr("Configurando..."));
    conector.LimparServidor(serie, static_cast<std::uint16_t>(m_indServidor->currentIndex()));
    mostrarTeste(tr("OK! Teste funcionou"));
}

// One read fills all the fields on the current side except the terminal's address, which comes
// from the window.
void TSecaoConfigIP::atualizarAtual(int aba)
{
    if (aba != 0) return;
    // Nothing to ask while communication is off.
    if (!m_contexto.Estado().ativo) return;
    try {
        const ConfigIP c = m_contexto.Conector().LerConfigIP();
        m_servidorAtu->setText(QString::fromStdString(IPParaTexto(c.IPServidor)));
        const QString mascara = QString::fromStdString(IPParaTexto(c.Mascara));
        m_mascaraAtu->setText(mascara);
        // While its box is unticked the edit mirrors the device's netmask; once ticked it holds
        // the user's value, which a refresh must not overwrite. The gateway below follows the same
        // rule.
        if (!m_mascara->isChecked()) m_mascaraEdit->setText(mascara);
        m_macAtu->setText(QString::fromStdString(FormatarMacMaiusculo(c.MACServidor)));
        const QString gateway = QString::fromStdString(IPParaTexto(c.Gateway));
        m_gatewayAtu->setText(gateway);
        if (!m_usaGateway->isChecked()) m_gateway->setText(gateway);
    } catch (const EComunicadorVTR1&) {
        const QString erro = tr("? (erro)");
        m_servidorAtu->setText(erro);
        m_macAtu->setText(erro);
        m_gatewayAtu->setText(erro);
        // Left empty rather than showing the error text; escolherEnderecoLocal then works with a
        // netmask of 0.
        m_mascaraAtu->clear();
        if (!m_mascara->isChecked()) m_mascaraEdit->clear();
    }
    // Runs after a failure too, because the netmask it works with has changed in both cases.
    if (m_estaMaquina->isChecked()) escolherEnderecoLocal();
}

// Picks which of this computer's addresses the device should use as server, from the terminal's
// address and netmask. What the user is about to set comes first if its boxes are ticked and it
// parses; otherwise the device's current values are used.
void TSecaoConfigIP::escolherEnderecoLocal()
{
    Ipv4 terminal = 0;
    if (!(m_alterarTerminal->isChecked() && ipDe(m_ipTerminal->text(), terminal))) ipDe(m_terminalAtu->text(), terminal);
    Ipv4 mascara = 0;
    if (!(m_alterarTerminal->isChecked() && m_mascara->isChecked() && ipDe(m_mascaraEdit->text(), mascara))) {
        // With no readable netmask at all, 0 is passed on, whatever the failed parse left in the
        // variable.
        if (!ipDe(m_mascaraAtu->text(), mascara)) mascara = 0;
    }
    // On an empty list count() - 1 would be -1, which turns into a huge number as size_t and would
    // no longer limit the index.
    if (m_servidor->count() == 0) return;
    const auto i = EscolherEnderecoLocal(m_locais, terminal, mascara);
    // Keeps the index inside the list: with three entries, an i of 5 becomes 2. A change of index
    // runs aoServidorAlterado, unless signals are blocked.
    m_servidor->setCurrentIndex(static_cast<int>(std::min<std::size_t>(i, m_servidor->count() - 1)));
}

// Looks up the MAC at once, blocking the window meanwhile. The address is the gateway's when "usar
// IP do gateway" is ticked, and the server's otherwise.
void TSecaoConfigIP::buscarMac()
{
    if (!m_macAutomatico->isChecked() || !macNecessario()) return;
    const QString endereco = m_usaGatewayVTR1->isChecked() ? m_gatewayVTR1->text() : m_servidor->currentText();
    Ipv4 ip = 0;
    if (!ipDe(endereco, ip)) {
        m_mac->setText(MAC_INVALIDO);
        return;
    }
    QString mac;
    {
        CursorOcupado ocupado;
        mac = MacDoEndereco(ip);
    }
    // The parse decides whether the lookup worked: text that is not a MAC counts as not found.
    const std::optional<Mac> bytes = LerMacDigitado(mac.toStdString());
    if (!bytes) {
        m_mac->setText(tr("(ERRO)"));
        m_macAchado = false;
        return;
    }
    // The bytes and the flag are set together, since configurar relies on the flag before it sends
    // the bytes.
    m_macServidor = *bytes;
    m_macAchado = true;
    m_mac->setText(mac);
}

// Marks the previous MAC as out of date and starts the delay again. While the flag is false and
// the timer active, configurar knows that a lookup is pending and runs it itself.
void TSecaoConfigIP::agendarBusca(const QString& endereco)
{
    Ipv4 ip = 0;
    if (ipDe(endereco, ip)) {
        m_macAchado = false;
        m_mac->setText(QStringLiteral("..."));
        m_timerMac->start();
    } else {
        m_mac->setText(MAC_INVALIDO);
    }
}

void TSecaoConfigIP::aoEstaMaquina()
{
    const bool estaMaquina = m_estaMaquina->isChecked();
    {
        // Changing the kind of box can alter its text, which must not start a lookup through
        // aoServidorAlterado.
        const QSignalBlocker bloqueio(m_servidor);
        m_servidor->setEditable(!estaMaquina);
    }
    if (estaMaquina) {
        escolherEnderecoLocal();
        if (macNecessario()) {
            // setChecked does not emit clicked, so aoAutomatico does not run and the field has to
            // be made read-only here.
            m_macAutomatico->setChecked(true);
            m_mac->setReadOnly(true);
            m_mac->setText(MAC_ZERO);
        }
    } else {
        m_servidor->setFocus();
        // No delay here: the address is already in the box and nobody is typing it.
        buscarMac();
    }
    if (macNecessario()) m_macAutomatico->setEnabled(!estaMaquina);
    // Comes last because the rule reads both boxes that may have changed above.
    regraGatewayVTR1();
}

void TSecaoConfigIP::aoServidorAlterado()
{
    // Any waiting lookup was for the previous address.
    m_timerMac->stop();
    if (!macNecessario()) return;
    if (m_estaMaquina->isChecked()) {
        m_mac->setText(MAC_ZERO);
    } else if (m_macAutomatico->isChecked()) {
        agendarBusca(m_servidor->currentText());
    }
}

void TSecaoConfigIP::aoAutomatico()
{
    // The models that find the MAC themselves ignore the box.
    if (!macNecessario()) return;
    const bool automatico = m_macAutomatico->isChecked();
    m_mac->setReadOnly(automatico);
    if (automatico) {
        buscarMac();
    } else {
        // A MAC already found stays as a starting point for editing; a placeholder such as "..."
        // is removed.
        if (!m_macAchado) m_mac->clear();
        m_mac->setFocus();
    }
    regraGatewayVTR1();
}

void TSecaoConfigIP::aoUsaGatewayVTR1()
{
    const bool usa = m_usaGatewayVTR1->isEnabled() && m_usaGatewayVTR1->isChecked();
    m_gatewayVTR1->setReadOnly(!usa);
    if (m_usaGatewayVTR1->isChecked()) {
        // The focus moves on only if the box itself has it.
        if (m_usaGatewayVTR1->hasFocus()) m_gatewayVTR1->setFocus();
        aoGatewayVTR1Alterado();
    } else {
        m_gatewayVTR1->clear();
        // Without the gateway the MAC must again be that of the server, so it is looked up anew.
        if (!m_estaMaquina->isChecked()) buscarMac();
    }
}

void TSecaoConfigIP::aoGatewayVTR1Alterado()
{
    // Ignores the text changes made when the field is cleared with its box off or disabled.
    if (!m_usaGatewayVTR1->isEnabled() || !m_usaGatewayVTR1->isChecked()) return;
    m_timerMac->stop();
    if (macNecessario() && m_macAutomatico->isChecked()) {
        agendarBusca(m_gatewayVTR1->text());
    } else {
        m_mac->setText(MAC_INVALIDO);
    }
}

// The field can be edited only with the gateway box ticked and "nenhum" unticked; in the other
// cases it goes back to showing the device's current gateway.
void TSecaoConfigIP::aoUsaGateway()
{
    m_nenhumGateway->setEnabled(m_usaGateway->isChecked());
    const bool editavel = m_usaGateway->isChecked() && !m_nenhumGateway->isChecked();
    m_gateway->setReadOnly(!editavel);
    if (editavel) {
        m_gateway->setFocus();
    } else {
        m_gateway->setText(m_gatewayAtu->text());
    }
}

// Choosing "nenhum" empties the field, and unticking it leaves the field ready for typing.
void TSecaoConfigIP::aoNenhumGateway()
{
    m_gateway->setReadOnly(!(m_usaGateway->isChecked() && !m_nenhumGateway->isChecked()));
    if (m_nenhumGateway->isChecked()) {
        m_gateway->clear();
    } else {
        m_gateway->setFocus();
    }
}

void TSecaoConfigIP::aoMascara()
{
    m_mascaraEdit->setReadOnly(!m_mascara->isChecked());
    if (m_mascara->isChecked()) {
        m_mascaraEdit->setFocus();
    } else {
        // Gives up the typed value and shows the device's again, as atualizarAtual does while the
        // box is unticked.
        m_mascaraEdit->setText(m_mascaraAtu->text());
    }
}

void TSecaoConfigIP::aoAlterarTerminal()
{
    m_ipTerminal->setReadOnly(!m_alterarTerminal->isChecked());
    // Puts the current address back, which configurar counts on: it contacts the device at this
    // field's address even when only the server changes.
    if (!m_alterarTerminal->isChecked()) m_ipTerminal->setText(m_terminalAtu->text());
}

// A gateway address serves only the automatic lookup for a server on another machine. Outside that
// case both controls are disabled and emptied, so that buscarMac does not use an old gateway.
void TSecaoConfigIP::regraGatewayVTR1()
{
    const bool ativo = !m_estaMaquina->isChecked() && m_macAutomatico->isChecked();
    m_usaGatewayVTR1->setEnabled(ativo);
    m_gatewayVTR1->setEnabled(ativo);
    if (!ativo) {
        // Unticked before the field is cleared, so that the text change is ignored by
        // aoGatewayVTR1Alterado.
        m_usaGatewayVTR1->setChecked(false);
        m_gatewayVTR1->clear();
    }
    m_gatewayVTR1->setReadOnly(!(ativo && m_usaGatewayVTR1->isChecked()));
}

}  // namespace zeda
