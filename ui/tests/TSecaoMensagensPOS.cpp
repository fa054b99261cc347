// The message page's POS groups (stored images, message colours, active
// display, calibration) and the display reset.

#include "ui/tests/TSecaoMensagens.h"

#include "app/MensagensEquipamento.h"
#include "protocol/RegistrosComando.h"
#include "protocol/TConectorVTR1.h"
#include "ui/common/Mensagens.h"
#include "ui/tests/RotinasTestes.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace zeda {

namespace {

// Unpacks a colour with red in the lowest byte, the reverse of the usual 0xRRGGBB. For 0x00FF8000
// that gives red 0, green 128 and blue 255. The top byte is ignored.
QColor corDaJanela(std::uint32_t cor)
{
    return QColor(static_cast<int>(cor & 0xFF), static_cast<int>((cor >> 8) & 0xFF),
                  static_cast<int>((cor >> 16) & 0xFF));
}

// The inverse of corDaJanela(): red 240, green 128 and blue 16 become 0x001080F0. The alpha
// component is dropped and the top byte stays zero.
std::uint32_t corDoEquipamento(const QColor& cor)
{
    return static_cast<std::uint32_t>(cor.red()) | (static_cast<std::uint32_t>(cor.green()) << 8) |
           (static_cast<std::uint32_t>(cor.blue()) << 16);
}

}  // namespace

// Called by the constructor before it builds the layouts, which place the widgets made here. Each
// group lays out its own contents, while the groups themselves, the calibration button and the
// reset pair are positioned by the constructor.
void TSecaoMensagens::criarPOS()
{
    m_grpImagem = new QGroupBox(this);
    m_grpImagem->setObjectName(QStringLiteral("grpMostrarImagem"));
    for (QLabel*& rotulo : m_rotImagem)
        rotulo = new QLabel(m_grpImagem);
    m_imagemArquivo = new QLineEdit(m_grpImagem);
    m_imagemArquivo->setObjectName(QStringLiteral("edtImagemArquivo"));
    m_imagemArquivo->setMaxLength(31);
    m_imagemX = new QLineEdit(QStringLiteral("0"), m_grpImagem);
    m_imagemX->setObjectName(QStringLiteral("edtImagemX"));
    m_imagemY = new QLineEdit(QStringLiteral("0"), m_grpImagem);
    m_imagemY->setObjectName(QStringLiteral("edtImagemY"));
    m_imagemTempo = new QCheckBox(m_grpImagem);
    m_imagemTempo->setObjectName(QStringLiteral("chkImagemTempo"));
    m_imagemTempo->setChecked(true);
    m_imagemTempoValor = new QLineEdit(QStringLiteral("500"), m_grpImagem);
    m_imagemTempoValor->setObjectName(QStringLiteral("edtImagemTempo"));
    m_imagemMostrar = new QPushButton(m_grpImagem);
    m_imagemMostrar->setObjectName(QStringLiteral("btnImagemMostrar"));
    auto* gradeImagem = new QGridLayout(m_grpImagem);
    gradeImagem->addWidget(m_rotImagem[0], 0, 0);
    gradeImagem->addWidget(m_imagemArquivo, 0, 1, 1, 3);
    gradeImagem->addWidget(m_rotImagem[1], 1, 0);
    gradeImagem->addWidget(m_imagemX, 1, 1);
    gradeImagem->addWidget(m_rotImagem[2], 1, 2);
    gradeImagem->addWidget(m_imagemY, 1, 3);
    gradeImagem->addWidget(m_imagemTempo, 2, 0);
    gradeImagem->addWidget(m_imagemTempoValor, 2, 1);
    gradeImagem->addWidget(m_imagemMostrar, 2, 3);

    m_grpCores = new QGroupBox(this);
    m_grpCores->setObjectName(QStringLiteral("grpCoresMensagens"));
    m_exemplo = new QLabel(m_grpCores);
    m_exemplo->setObjectName(QStringLiteral("pnlCoresExemplo"));
    m_exemplo->setAlignment(Qt::AlignCenter);
    // Makes the label paint its Window colour behind the text; without it the chosen background
    // might not show in the sample.
    m_exemplo->setAutoFillBackground(true);
    m_exemplo->setMinimumHeight(28);
    m_corTexto = new QPushButton(m_grpCores);
    m_corTexto->setObjectName(QStringLiteral("btnCorTexto"));
    m_corFundo = new QPushButton(m_grpCores);
    m_corFundo->setObjectName(QStringLiteral("btnCorFundo"));
    m_coresLer = new QPushButton(m_grpCores);
    m_coresLer->setObjectName(QStringLiteral("btnCoresLer"));
    m_coresDefinir = new QPushButton(m_grpCores);
    m_coresDefinir->setObjectName(QStringLiteral("btnCoresDefinir"));
    auto* gradeCores = new QGridLayout(m_grpCores);
    gradeCores->addWidget(m_exemplo, 0, 0, 1, 2);
    gradeCores->addWidget(m_corTexto, 1, 0);
    gradeCores->addWidget(m_corFundo, 1, 1);
    gradeCores->addWidget(m_coresLer, 2, 0);
    gradeCores->addWidget(m_coresDefinir, 2, 1);
    // Needs m_exemplo to exist. It brings the label's palette into step with the initial values of
    // m_texto and m_fundo.
    mostrarExemplo(Qt::white, Qt::black);

    m_grpDisplay = new QGroupBox(this);
    m_grpDisplay->setObjectName(QStringLiteral("grpDisplayAtivo"));
    auto* linhaDisplay = new QHBoxLayout(m_grpDisplay);
    const char* const nomes[] = {"btnDisplayUsuario", "btnDisplayCliente", "btnDisplayAmbos"};
    // Button index 0 to 2 stands for display number 1 to 3, the numbering that definirDisplay()
    // and mostrarDisplay() use.
    for (int i = 0; i < 3; ++i) {
        m_displays[i] = new QPushButton(m_grpDisplay);
        m_displays[i]->setObjectName(QString::fromLatin1(nomes[i]));
        m_displays[i]->setCheckable(true);
        linhaDisplay->addWidget(m_displays[i]);
        // A constant of each iteration, captured by value, since the loop variable is gone by the
        // time a button is clicked.
        const int display = i + 1;
        connect(m_displays[i], &QPushButton::clicked, this, guarded([this, display] { definirDisplay(display); }));
    }

    m_calibracao = new QPushButton(this);
    m_calibracao->setObjectName(QStringLiteral("btnCalibracao"));
    m_resetDisplay = new QPushButton(this);
    m_resetDisplay->setObjectName(QStringLiteral("btnResetDisplay"));
    m_resetMensagem = new QCheckBox(this);
    m_resetMensagem->setObjectName(QStringLiteral("chkResetDisplayMensagem"));
    // Shown only for the technician who asks for it (see mousePressEvent).
    m_resetMensagem->hide();
    // Everything that depends on the model starts hidden until AoAtivar() has looked at the
    // device. The message checkbox is hidden apart from these because AoAtivar() does not show it.
    // The casts give the list a single element type, which the loop needs to deduce it.
    for (QWidget* w :
         {static_cast<QWidget*>(m_grpImagem), static_cast<QWidget*>(m_grpCores), static_cast<QWidget*>(m_grpDisplay),
          static_cast<QWidget*>(m_calibracao), static_cast<QWidget*>(m_resetDisplay)}) {
        w->hide();
    }

    connect(m_imagemMostrar, &QPushButton::clicked, this, guarded([this] {
                if (!m_contexto.VerificarComunicacao()) return;
                mostrarImagem();
            }));
    // Choosing a colour changes only the sample on screen, so these two connections go without
    // guarded(); the device gets the colours when definirCores() runs.
    connect(m_corTexto, &QPushButton::clicked, this, [this] { escolherCor(true); });
    connect(m_corFundo, &QPushButton::clicked, this, [this] { escolherCor(false); });
    connect(m_coresLer, &QPushButton::clicked, this, guarded([this] { lerCores(); }));
    connect(m_coresDefinir, &QPushButton::clicked, this, guarded([this] { definirCores(); }));
    connect(m_calibracao, &QPushButton::clicked, this,
            guarded([this] { m_contexto.Conector().AlterarModo(MODO_CALIBRACAO_DISPLAY); }));
    connect(m_resetDisplay, &QPushButton::clicked, this, guarded([this] { resetDisplay(); }));
}

// Called at the end of Retraduzir(). Label indexes follow the grid in criarPOS(): 0 is the file
// name, 1 is X and 2 is Y. The ampersands on the display buttons set their keyboard shortcuts.
void TSecaoMensagens::traduzirPOS()
{
    m_grpImagem->setTitle(tr("Mostrar imagem"));
    m_rotImagem[0]->setText(tr("Nome de arquivo:"));
    m_rotImagem[1]->setText(tr("X (0..132):"));
    m_rotImagem[2]->setText(tr("Y (0..132):"));
    m_imagemTempo->setText(tr("Tempo:"));
    m_imagemMostrar->setText(tr("Mostrar"));
    m_grpCores->setTitle(tr("Cores de mensagens"));
    m_exemplo->setText(tr("Exemplo de Texto"));
    m_corTexto->setText(tr("Texto..."));
    m_corFundo->setText(tr("Fundo..."));
    m_coresLer->setText(tr("Ler atuais"));
    m_coresDefinir->setText(tr("Definir"));
    m_grpDisplay->setTitle(tr("Display ativo"));
    m_displays[0]->setText(tr("&1-Usuário"));
    m_displays[1]->setText(tr("&2-Cliente"));
    m_displays[2]->setText(tr("&Ambos"));
    m_calibracao->setText(tr("Calibração"));
    m_resetDisplay->setText(tr("Reset display"));
    m_resetMensagem->setText(tr("e env.msg."));
}

void TSecaoMensagens::mostrarImagem()
{
    const int x = InteiroDoCampo(m_imagemX);
    const int y = InteiroDoCampo(m_imagemY);
    const int tempo = m_imagemTempo->isChecked() ? InteiroDoCampo(m_imagemTempoValor) : MENSAGEM_SEM_LIMITE;
    m_contexto.Conector().MostrarMensagem(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                          static_cast<std::uint16_t>(tempo & 0xFFFF),
                                          TextoImagem(m_imagemArquivo->text().toStdString()));
}

// The one place that changes m_texto and m_fundo, so the sample and the colours that
// definirCores() sends stay the same. Code that wants to change one colour passes the other along
// unchanged.
void TSecaoMensagens::mostrarExemplo(QColor texto, QColor fundo)
{
    m_texto = texto;
    m_fundo = fundo;
    QPalette paleta = m_exemplo->palette();
    paleta.setColor(QPalette::WindowText, texto);
    paleta.setColor(QPalette::Window, fundo);
    m_exemplo->setPalette(paleta);
}

void TSecaoMensagens::escolherCor(bool texto)
{
    const QColor escolhida = QColorDialog::getColor(texto ? m_texto : m_fundo, m_contexto.Janela());
    // Cancelling the dialog returns an invalid colour, and the current pair is kept.
    if (!escolhida.isValid()) return;
    // The device keeps four bits of each component.
    const QColor cor(escolhida.red() & 0xF0, escolhida.green() & 0xF0, escolhida.blue() & 0xF0);
    // The low four bits are already cleared, so the sample shows the reduced colour: a component
    // of 255 becomes 240 and one of 156 becomes 144.
    if (texto) {
        mostrarExemplo(cor, m_fundo);
    } else {
        mostrarExemplo(m_texto, cor);
    }
}

void TSecaoMensagens::definirCores()
{
    DefinirCoresMensagem(m_contexto.Conector(), {corDoEquipamento(m_texto), corDoEquipamento(m_fundo)});
}

// The sample changes only after the reading succeeds. A click on the button lets an exception out
// to guarded(), while lerEstadoPOS() catches it itself.
void TSecaoMensagens::lerCores()
{
    const CoresMensagem cores = LerCoresMensagem(m_contexto.Conector());
    mostrarExemplo(corDaJanela(cores.Texto), corDaJanela(cores.Fundo));
}

// Makes the three buttons act as one choice: 2 presses the middle one and releases the others.
// Zero, or a number outside 1 to 3, releases them all. setChecked() does not emit clicked, so this
// does not lead back into definirDisplay().
void TSecaoMensagens::mostrarDisplay(int display)
{
    for (int i = 0; i < 3; ++i)
        m_displays[i]->setChecked(i + 1 == display);
}

// The buttons are checkable, so the click has already flipped the pressed one. All are released
// first and the new one is pressed only after the device call returns; if that call throws, none
// stays pressed.
void TSecaoMensagens::definirDisplay(int display)
{
    // The button shows what the device holds, not what was clicked.
    mostrarDisplay(0);
    DefinirDisplayAtivo(m_contexto.Conector(), display);
    mostrarDisplay(display);
}

// Runs from AoAtivar() and AoMostrarPagina(), and does nothing while the state is not active.
// isHidden() is used because it tells whether a group was itself hidden, whereas isVisible() would
// also be false when the page around it is not showing. Each reading has its own try block, so a
// failure with the display does not prevent the colours from being read.
void TSecaoMensagens::lerEstadoPOS()
{
    if (!m_contexto.Estado().ativo) return;
    // Failures leave the buttons released and the example white on black.
    if (!m_grpDisplay->isHidden()) {
        mostrarDisplay(0);
        try {
            mostrarDisplay(LerDisplayAtivo(m_contexto.Conector()));
        } catch (const std::exception&) {
        }
    }
    if (!m_grpCores->isHidden()) {
        mostrarExemplo(Qt::white, Qt::black);
        try {
            lerCores();
        } catch (const std::exception&) {
        }
    }
}

void TSecaoMensagens::resetDisplay()
{
    // Comes first, so an exception from the reset means that no message is sent.
    m_contexto.Conector().ResetDisplay();
    // The checkbox keeps its tick when it is hidden again, so the tick alone is not enough. The
    // message is built from the fields of the "Mensagens" group as they stand now.
    if (!m_resetMensagem->isHidden() && m_resetMensagem->isChecked()) mostrarMensagem();
}

// Ctrl, Shift and Alt held together with a right click toggle the message checkbox, provided the
// reset button is on show. Masking with the three modifiers means that a further one, such as
// Meta, does not spoil the match. Other presses go on to the base class.
void TSecaoMensagens::mousePressEvent(QMouseEvent* evento)
{
    const Qt::KeyboardModifiers todas = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    if (evento->button() == Qt::RightButton && (evento->modifiers() & todas) == todas && !m_resetDisplay->isHidden()) {
        m_resetMensagem->setVisible(m_resetMensagem->isHidden());
        return;
    }
    TSecaoTestes::mousePressEvent(evento);
}

}  // namespace zeda
