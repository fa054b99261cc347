#include "ui/tests/TSecaoImagem.h"

#include "app/ImagemTestes.h"
#include "protocol/RegistrosComando.h"
#include "protocol/TConectorVTR1.h"
#include "support/Format.h"
#include "ui/common/Mensagens.h"
#include "ui/common/TNotificador.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <fstream>

namespace zeda {

namespace {

// The fit adds this margin around the picture.
constexpr int MARGEM_AJUSTE = 4;

// Builds an 8-bit indexed image whose palette maps each index to the same grey level: a sample of
// 200 becomes qRgb(200, 200, 200). Pixel values are therefore copied unchanged, with no
// conversion.
QImage paraQImage(const TGrayImage& imagem)
{
    QImage q(imagem.Width, imagem.Height, QImage::Format_Indexed8);
    QList<QRgb> paleta;
    paleta.reserve(256);
    for (int i = 0; i < 256; ++i)
        paleta.append(qRgb(i, i, i));
    q.setColorTable(paleta);
    // Rows are copied one at a time because QImage pads each line to a multiple of four bytes: a
    // width of 250 occupies 252. One block copy would slant the picture. Each source row is copied
    // whole, so it must not be longer than the scan line.
    for (int y = 0; y < imagem.Height; ++y)
        std::copy(imagem.Rows[static_cast<std::size_t>(y)].begin(), imagem.Rows[static_cast<std::size_t>(y)].end(),
                  q.scanLine(y));
    return q;
}

// True only when all three modifiers are down; the mask drops the others, so holding a further
// modifier as well does not matter.
bool teclasOcultas(const QMouseEvent* evento)
{
    const Qt::KeyboardModifiers todas = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    return (evento->modifiers() & todas) == todas;
}

}  // namespace

// The controls must exist before Retraduzir runs, since it sets texts through their pointers
// without testing them.
TSecaoImagem::TSecaoImagem(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secImagem"));
    criarControles();
    Retraduzir();
}

void TSecaoImagem::criarControles()
{
    auto* topo = new QHBoxLayout;
    m_rotuloTamanho = new QLabel(this);
    m_tamanho = new QLabel(QStringLiteral("--- x ---"), this);
    m_tamanho->setObjectName(QStringLiteral("lblTamanhoImagem"));
    m_rotuloLeitor = new QLabel(this);
    m_origem = new QLabel(QStringLiteral("--"), this);
    m_origem->setObjectName(QStringLiteral("lblOrigem"));
    m_mostrarAutomatico = new QCheckBox(this);
    m_mostrarAutomatico->setObjectName(QStringLiteral("chkMostrarImagemAutomatico"));
    m_mostrarAutomatico->setChecked(true);
    m_rodar = new QCheckBox(this);
    m_rodar->setObjectName(QStringLiteral("chkRodar90"));
    m_salvar = new QPushButton(this);
    m_salvar->setObjectName(QStringLiteral("btnSalvarImagem"));
    // There is nothing to save yet; MostrarImagem enables the button and limpar disables it again.
    m_salvar->setEnabled(false);
    m_limpar = new QPushButton(this);
    m_limpar->setObjectName(QStringLiteral("btnLimparImagem"));
    m_autoAjuste = new QCheckBox(this);
    m_autoAjuste->setObjectName(QStringLiteral("chkAutoAjuste"));
    m_autoAjuste->setChecked(true);
    m_capturarVideo = new QPushButton(this);
    m_capturarVideo->setObjectName(QStringLiteral("btnCapturarVideo"));
    // The video controls and the picture-kind panel start hidden, and AoAtivar reveals them only
    // for the models accepted by modeloB.
    m_capturarVideo->setVisible(false);
    m_continuo = new QCheckBox(this);
    m_continuo->setObjectName(QStringLiteral("chkVideoContinuo"));
    m_continuo->setVisible(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_rotuloTamanho, m_tamanho, m_rotuloLeitor, m_origem, m_mostrarAutomatico,
                                         m_rodar, m_salvar, m_limpar, m_autoAjuste, m_capturarVideo, m_continuo})
        topo->addWidget(w);
    topo->addStretch();

    // Both pictures share the scrolling area's top left corner; one shows.
    m_rolagem = new QScrollArea(this);
    m_rolagem->setObjectName(QStringLiteral("scrImagem"));
    auto* conteudo = new QWidget;
    auto* pilha = new QGridLayout(conteudo);
    pilha->setContentsMargins(0, 0, 0, 0);
    m_imgImagem = new QLabel(conteudo);
    m_imgImagem->setObjectName(QStringLiteral("imgImagem"));
    m_imgVideo = new QLabel(conteudo);
    m_imgVideo->setObjectName(QStringLiteral("imgVideo"));
    m_imgVideo->setVisible(false);
    pilha->addWidget(m_imgImagem, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    pilha->addWidget(m_imgVideo, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    m_rolagem->setWidget(conteudo);
    // The content widget follows the viewport's size when that is larger, while the top left
    // alignment keeps the pictures from being centred or stretched.
    m_rolagem->setWidgetResizable(true);
    // The page stacks its sections from the top: the picture gets room of its own.
    m_rolagem->setMinimumHeight(420);

    m_painelTipo = new QWidget(this);
    m_painelTipo->setObjectName(QStringLiteral("pnlTipoImagem"));
    m_painelTipo->setVisible(false);
    // Clicks on the panel itself go through eventFilter, which looks for the hidden key
    // combination.
    m_painelTipo->installEventFilter(this);
    auto* tipo = new QVBoxLayout(m_painelTipo);
    m_impressao = new QPushButton(m_painelTipo);
    m_impressao->setObjectName(QStringLiteral("btnImpressao"));
    m_video = new QPushButton(m_painelTipo);
    m_video->setObjectName(QStringLiteral("btnVideo"));
    // The group is exclusive, so checking one button unchecks the other. Checking from code does
    // not emit clicked, which is why MostrarImagem and MostrarVideo also call the matching display
    // method themselves.
    m_grupoTipo = new QButtonGroup(this);
    for (QPushButton* b : {m_impressao, m_video}) {
        b->setCheckable(true);
        m_grupoTipo->addButton(b);
        tipo->addWidget(b);
    }
    m_impressao->setChecked(true);

    // Being a child of the picture-kind panel, this one can be seen only while that panel is
    // visible too.
    m_painelCaptura = new QWidget(m_painelTipo);
    m_painelCaptura->setObjectName(QStringLiteral("pnlCaptura"));
    m_painelCaptura->setVisible(false);
    auto* captura = new QGridLayout(m_painelCaptura);
    m_rotuloGanho = new QLabel(m_painelCaptura);
    m_ganho = new QSpinBox(m_painelCaptura);
    m_ganho->setObjectName(QStringLiteral("spnGanho"));
    m_ganho->setRange(0, 255);
    m_ganho->setValue(255);
    m_rotuloIntegracao = new QLabel(m_painelCaptura);
    m_integracao = new QSpinBox(m_painelCaptura);
    m_integracao->setObjectName(QStringLiteral("spnTempoIntegracao"));
    m_integracao->setRange(0, 255);
    m_integracao->setValue(100);
    m_aoVivo = new QCheckBox(m_painelCaptura);
    m_aoVivo->setObjectName(QStringLiteral("chkAoVivo"));
    m_ajusteFixo = new QCheckBox(m_painelCaptura);
    m_ajusteFixo->setObjectName(QStringLiteral("chkAjusteFixo"));
    captura->addWidget(m_rotuloGanho, 0, 0);
    captura->addWidget(m_ganho, 0, 1);
    captura->addWidget(m_rotuloIntegracao, 1, 0);
    captura->addWidget(m_integracao, 1, 1);
    captura->addWidget(m_aoVivo, 2, 0, 1, 2);
    captura->addWidget(m_ajusteFixo, 3, 0, 1, 2);
    tipo->addWidget(m_painelCaptura);
    tipo->addStretch();

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(m_rolagem, 1);
    corpo->addWidget(m_painelTipo);
    auto* geral = new QVBoxLayout(this);
    geral->addLayout(topo);
    geral->addLayout(corpo, 1);

    // The connections come after the initial values above, so setting the gain to 255 and the
    // integration time to 100 sends nothing to the device during construction.
    connect(m_rodar, &QCheckBox::toggled, this, guarded([this] { rodarMudou(); }));
    connect(m_salvar, &QPushButton::clicked, this, guarded([this] { salvar(); }));
    connect(m_limpar, &QPushButton::clicked, this, guarded([this] { limpar(); }));
    connect(m_autoAjuste, &QCheckBox::toggled, this, guarded([this] { autoAjusteMudou(); }));
    connect(m_capturarVideo, &QPushButton::clicked, this, guarded([this] { capturarQuadro(); }));
    // Only the user's clicks ask the device; the page refresh sets the box quietly.
    connect(m_continuo, &QCheckBox::clicked, this, guarded([this](bool ligado) { continuoMudou(ligado); }));
    connect(m_impressao, &QPushButton::clicked, this, guarded([this] { mostrarImpressao(); }));
    connect(m_video, &QPushButton::clicked, this, guarded([this] { mostrarVideoAtual(); }));
    connect(m_aoVivo, &QCheckBox::clicked, this, guarded([this](bool ligado) {
                gravarOpcaoCaptura("Debug.CapLive", ligado ? QStringLiteral("1") : QStringLiteral("0"));
            }));
    connect(m_ajusteFixo, &QCheckBox::clicked, this, guarded([this](bool ligado) {
                gravarOpcaoCaptura("Debug.CapFixAdjust", ligado ? QStringLiteral("1") : QStringLiteral("0"));
            }));
    connect(m_ganho, &QSpinBox::valueChanged, this,
            guarded([this](int valor) { gravarOpcaoCaptura("Debug.CapGain", QString::number(valor)); }));
    // The box value is multiplied by 1000 before it is sent: the initial 100 would go out as
    // "100000", and the upper limit of 255 as "255000".
    connect(m_integracao, &QSpinBox::valueChanged, this,
            guarded([this](int valor) { gravarOpcaoCaptura("Debug.CapExposure", QString::number(valor * 1000)); }));
}

void TSecaoImagem::Retraduzir()
{
    m_rotuloTamanho->setText(tr("Tamanho:"));
    m_rotuloLeitor->setText(tr("Leitor:"));
    m_mostrarAutomatico->setText(tr("Mostrar automatic."));
    m_rodar->setText(tr("Rodar 90º"));
    m_salvar->setText(tr("Salvar..."));
    m_limpar->setText(tr("Limpar"));
    m_autoAjuste->setText(tr("Auto-ajuste"));
    m_capturarVideo->setText(tr("Cap.video"));
    m_continuo->setText(tr("Cont."));
    m_impressao->setText(tr("Impressão"));
    m_video->setText(tr("Vídeo"));
    m_rotuloGanho->setText(tr("Ganho:"));
    m_rotuloIntegracao->setText(tr("T.Integ."));
    m_aoVivo->setText(tr("Ao vivo"));
    m_ajusteFixo->setText(tr("Aj.fixo:"));
}

// Bit 7 of the model number is ignored, so 0x84 counts as model 4 and is accepted, while 6 and
// 0x86 are both refused.
bool TSecaoImagem::modeloB() const
{
    const int modelo = m_contexto.Estado().modelo & 0x7F;
    return modelo == 4 || modelo == 5 || modelo == 7 || modelo == 8;
}

void TSecaoImagem::AoAtivar()
{
    const bool b = modeloB();
    m_capturarVideo->setVisible(b);
    m_continuo->setVisible(b);
    m_painelTipo->setVisible(b);
}

// Brings the continuous video box in line with the device each time the page is shown. Without an
// active, synchronised connection it returns before asking, and the box keeps its last state.
void TSecaoImagem::AoMostrarPagina()
{
    if (!modeloB()) return;
    m_continuo->setVisible(true);
    if (!m_contexto.Estado().ativo || !m_contexto.Conector().Sincronizado()) return;
    bool ligado = false;
    try {
        ligado = m_contexto.Conector().CapturarVideo(VIDEO_ESTADO);
    } catch (const std::exception&) {
        // The state is unknown: the box shows off, as after a failure.
    }
    // setChecked does not emit clicked, so showing the state read from the device does not send it
    // back as a command.
    m_continuo->setChecked(ligado);
}

void TSecaoImagem::AoNotificar(const TNotificacao& notificacao)
{
    if (notificacao.kind() == KIND_IMAGEM) {
        // A notification that carries no object of the expected type is ignored. For images, the
        // notification text is the reader shown beside the picture.
        if (const auto imagem = notificacao.objectAs<TGrayImage>())
            MostrarImagem(*imagem, QString::fromStdString(notificacao.text()));
    } else if (notificacao.kind() == KIND_VIDEO) {
        if (const auto buffer = notificacao.objectAs<Bytes>()) MostrarVideo(ByteSpan(*buffer));
    }
}

// The image is stored before mostrarFigura, which reads it from m_imagem. The page comes to the
// front only if the automatic box is checked and a tab widget exists; the picture is updated
// either way.
void TSecaoImagem::MostrarImagem(const TGrayImage& imagem, const QString& leitor)
{
    m_imagem = imagem;
    mostrarFigura();
    m_salvar->setEnabled(true);
    if (m_mostrarAutomatico->isChecked()) {
        if (QTabWidget* abas = m_contexto.Paginas()) abas->setCurrentWidget(m_contexto.Pagina(PaginaTestes::Imagem));
    }
    if (m_autoAjuste->isChecked()) ajustarJanela();
    m_origem->setText(leitor);
    m_impressao->setChecked(true);
    mostrarImpressao();
}

void TSecaoImagem::MostrarVideo(ByteSpan jpeg)
{
    const auto quadro = DecodificarJpeg(jpeg);
    if (!quadro) return;
    // The line length is given explicitly because the decoded pixels are packed: 321 pixels take
    // 963 bytes, where QImage would otherwise assume 964. The QImage only borrows the pixels of
    // quadro, so the copy below detaches the picture from a buffer that is released on return.
    const QImage q(quadro->Pixels.data(), quadro->Largura, quadro->Altura, quadro->Largura * 3, QImage::Format_RGB888);
    m_imgVideo->setPixmap(QPixmap::fromImage(q.copy()));
    m_imgVideo->resize(m_imgVideo->sizeHint());
    m_video->setChecked(true);
    mostrarVideoAtual();
    // Each new frame returns the view to the top left corner, so a scroll position chosen by the
    // user lasts only until the next frame.
    m_rolagem->horizontalScrollBar()->setValue(0);
    m_rolagem->verticalScrollBar()->setValue(0);
}

// The image picture shows the kept image, turned when "Rodar 90º" is checked.
void TSecaoImagem::mostrarFigura()
{
    if (!m_imagem) return;
    // The turn starts from the image as received, not from the previous figure, so toggling the
    // box repeatedly never adds up turns.
    m_figura = m_rodar->isChecked() ? GirarNoventaGraus(*m_imagem) : *m_imagem;
    m_imgImagem->setPixmap(QPixmap::fromImage(paraQImage(*m_figura)));
    m_imgImagem->resize(m_imgImagem->sizeHint());
    atualizarTamanho();
}

void TSecaoImagem::atualizarTamanho()
{
    if (!m_figura) {
        // After a clear the label reads "0 x 0", unlike the dashes shown before the first image.
        m_tamanho->setText(QStringLiteral("0 x 0"));
        return;
    }
    m_tamanho->setText(QString::fromStdString(Format("%d x %d", {m_figura->Width, m_figura->Height})));
}

void TSecaoImagem::rodarMudou()
{
    // Tests m_figura rather than m_imagem, because limpar keeps the received image: otherwise
    // turning would bring a cleared picture back.
    if (!m_figura) return;
    mostrarFigura();
    if (m_autoAjuste->isChecked()) ajustarJanela();
}

// Writes m_figura, so the file holds the grey picture as displayed, turn included, even while a
// video frame is showing. Cancelling the dialog leaves everything unchanged.
void TSecaoImagem::salvar()
{
    if (!m_figura) return;
    QFileDialog dialogo(m_contexto.Janela());
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setNameFilter(tr("Bitmaps (*.bmp)"));
    dialogo.setDefaultSuffix(QStringLiteral("bmp"));
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    const std::string nome = dialogo.selectedFiles().constFirst().toStdString();
    std::ofstream arquivo(nome, std::ios::binary | std::ios::trunc);
    if (arquivo) SaveGrayImageBmp(*m_figura, arquivo);
    // One test covers both a file that could not be opened and a write that left the stream in a
    // failed state.
    if (!arquivo) throw std::runtime_error(Format("Erro gravando arquivo: %s", {nome}));
}

// Drops only the displayed figure. The reader label, the video picture and m_imagem stay as they
// are.
void TSecaoImagem::limpar()
{
    m_figura.reset();
    m_imgImagem->clear();
    m_imgImagem->resize(0, 0);
    m_salvar->setEnabled(false);
    atualizarTamanho();
}

void TSecaoImagem::autoAjusteMudou()
{
    if (m_autoAjuste->isChecked()) ajustarJanela();
}

// The window grows until the picture fits its scrolling area; it never shrinks.
void TSecaoImagem::ajustarJanela()
{
    QWidget* janela = m_contexto.Janela();
    if (!janela) return;
    const QSize visto = m_rolagem->viewport()->size();
    const QSize tamanho = m_imgImagem->sizeHint();
    // The window grows by what the picture lacks in the viewport plus the margin. With a window of
    // 800, a viewport of 500 and a picture of 600, the width becomes 800 + 600 - 500 + 4 = 904; a
    // picture of 400 gives 704, so 800 is kept. Height follows the same rule.
    const int largura = std::max(janela->width(), janela->width() + tamanho.width() - visto.width() + MARGEM_AJUSTE);
    const int altura = std::max(janela->height(), janela->height() + tamanho.height() - visto.height() + MARGEM_AJUSTE);
    janela->resize(largura, altura);
}

void TSecaoImagem::mostrarImpressao()
{
    m_imgVideo->setVisible(false);
    m_imgImagem->setVisible(true);
}

void TSecaoImagem::mostrarVideoAtual()
{
    m_imgImagem->setVisible(false);
    m_imgVideo->setVisible(true);
}

void TSecaoImagem::capturarQuadro()
{
    if (!m_contexto.VerificarComunicacao()) return;
    // The return value is not used here; the picture changes only when a frame arrives through
    // AoNotificar.
    m_contexto.Conector().CapturarVideo(VIDEO_QUADRO);
}

void TSecaoImagem::continuoMudou(bool ligado)
{
    if (!m_contexto.VerificarComunicacao()) return;
    m_contexto.Conector().CapturarVideo(ligado ? VIDEO_CONTINUO_LIGAR : VIDEO_CONTINUO_DESLIGAR);
}

// Common path of the four capture controls. The value travels as text, and the check boxes use "1"
// and "0".
void TSecaoImagem::gravarOpcaoCaptura(const char* nome, const QString& valor)
{
    if (!m_contexto.VerificarComunicacao()) return;
    m_contexto.Conector().GravarOpcao(nome, valor.toStdString(), FLAG_ATE_REINICIAR);
}

// Ctrl, Shift and Alt held: a left click shows or hides the capture panel; a
// right click belongs to the remote keypad, which takes the panel's place.
bool TSecaoImagem::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_painelTipo && evento->type() == QEvent::MouseButtonPress) {
        const auto* clique = static_cast<QMouseEvent*>(evento);
        if (teclasOcultas(clique)) {
            if (clique->button() == Qt::LeftButton)
                m_painelCaptura->setVisible(m_painelCaptura->isHidden());
            else if (clique->button() == Qt::RightButton)
                m_painelCaptura->setVisible(false);
            // With the three keys held the press is consumed whatever the button; other events
            // continue to the base class.
            return true;
        }
    }
    return TSecaoTestes::eventFilter(objeto, evento);
}

}  // namespace zeda
