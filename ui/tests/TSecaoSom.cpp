/*
 * Offers two ways to send a WAV file to the device: the path in the file field as it stands, or a
 * numbered button that builds a name from the folder field. Both ways ask VerificarComunicacao
 * first, end quietly when it refuses, and meet in enviarArquivo, which reads the samples and hands
 * them to the connector. Choosing a file in the dialog fills both fields, so the numbered buttons
 * then work on that file's folder.
 */
#include "ui/tests/TSecaoSom.h"

#include "app/ArquivoSom.h"
#include "protocol/TConectorVTR1.h"
#include "support/Format.h"
#include "ui/common/Mensagens.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zeda {

namespace {

// The numbered message files; the devices have no M12.wav.
const char* const NUMERADOS[] = {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "13"};

}  // namespace

TSecaoSom::TSecaoSom(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secSom"));
    auto* grade = new QGridLayout(this);
    m_titulo = new QLabel(this);
    m_rotuloArquivo = new QLabel(this);
    // The names are not cut to the devices' 31 characters here: a path
    // chosen in the dialog is usually longer and must stay whole.
    m_arquivo = new QLineEdit(this);
    m_arquivo->setObjectName(QStringLiteral("edtNomeArquivoSom"));
    m_abrir = new QPushButton(this);
    m_abrir->setObjectName(QStringLiteral("btnAbrirSom"));
    m_enviar = new QPushButton(this);
    m_enviar->setObjectName(QStringLiteral("btnEnviarSom"));
    // The field starts empty and emits no textChanged until it is edited, so the button has to be
    // disabled by hand here.
    m_enviar->setEnabled(false);
    m_rotuloPasta = new QLabel(this);
    m_pasta = new QLineEdit(this);
    m_pasta->setObjectName(QStringLiteral("edtNomePastaSom"));
    m_rotuloNumerados = new QLabel(this);
    auto* numerados = new QHBoxLayout;
    numerados->setSpacing(2);
    for (const char* numero : NUMERADOS) {
        auto* botao = new QPushButton(QString::fromLatin1(numero), this);
        botao->setObjectName(QStringLiteral("btnSom") + QString::fromLatin1(numero));
        botao->setMaximumWidth(botao->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
        const QString texto = QString::fromLatin1(numero);
        // The lambda keeps its own copy of the number, because the click comes long after the loop
        // has ended.
        connect(botao, &QPushButton::clicked, this, guarded([this, texto] { enviarNumerado(texto); }));
        numerados->addWidget(botao);
    }
    numerados->addStretch();

    grade->addWidget(m_titulo, 0, 0, 1, 4);
    grade->addWidget(m_rotuloArquivo, 1, 0);
    grade->addWidget(m_arquivo, 1, 1);
    grade->addWidget(m_abrir, 1, 2);
    grade->addWidget(m_enviar, 1, 3);
    grade->addWidget(m_rotuloPasta, 2, 0);
    grade->addWidget(m_pasta, 2, 1);
    grade->addWidget(m_rotuloNumerados, 3, 0);
    grade->addLayout(numerados, 3, 1, 1, 3);

    connect(m_arquivo, &QLineEdit::textChanged, this,
            [this](const QString& texto) { m_enviar->setEnabled(!texto.isEmpty()); });
    connect(m_abrir, &QPushButton::clicked, this, guarded([this] { abrir(); }));
    connect(m_enviar, &QPushButton::clicked, this, guarded([this] { enviar(); }));
    // Comes last because it writes to labels and buttons that must already exist.
    Retraduzir();
}

void TSecaoSom::Retraduzir()
{
    m_titulo->setText(tr("Enviar som"));
    m_rotuloArquivo->setText(tr("Arquivo:"));
    m_abrir->setText(tr("Abrir..."));
    m_enviar->setText(tr("Enviar"));
    m_rotuloPasta->setText(tr("Pasta:"));
    m_rotuloNumerados->setText(tr("Mnn:"));
}

void TSecaoSom::abrir()
{
    QFileDialog dialogo(m_contexto.Janela(), tr("Escolher arquivo de som"));
    dialogo.setNameFilter(tr("Arquivos de som (*.wav)"));
    dialogo.setDefaultSuffix(QStringLiteral("wav"));
    dialogo.setFileMode(QFileDialog::ExistingFile);
    // Cancelling leaves both fields as they were.
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    const QString caminho = QDir::toNativeSeparators(dialogo.selectedFiles().constFirst());
    // Setting the text fires textChanged, which is what enables the send button.
    m_arquivo->setText(caminho);
    m_pasta->setText(QDir::toNativeSeparators(QFileInfo(caminho).absolutePath()));
}

void TSecaoSom::enviar()
{
    if (!m_contexto.VerificarComunicacao()) return;
    enviarArquivo(m_arquivo->text());
}

void TSecaoSom::enviarNumerado(const QString& numero)
{
    if (!m_contexto.VerificarComunicacao()) return;
    QString pasta = m_pasta->text();
    // Adds a separator only when one is needed. Folder "sons" and number "05" give "sons", the
    // platform's separator and "M05.wav"; "sons/" gets no second one. An empty folder must stay
    // empty, since a separator alone would point to the root; the result is then the bare relative
    // name "M05.wav".
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QDir::separator()))
        pasta += QDir::separator();
    enviarArquivo(pasta + QString::fromStdString(Format("M%s.wav", {numero.toStdString()})));
}

// A file that cannot be opened says "Erro abrindo arquivo: " and its path.
void TSecaoSom::enviarArquivo(const QString& caminho)
{
    const SomWav som = LerSomWav(caminho.toStdString());
    m_contexto.Conector().EnviarSom(ByteSpan(som.Amostras));
}

}  // namespace zeda
