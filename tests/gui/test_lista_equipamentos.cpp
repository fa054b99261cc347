/*
 * Feeds hand-built device reports to the list widget and reads back cell texts, header captions,
 * images, sort order and copied text. The tests make their reports with relatorio() and pass them
 * through the fixture's adicionar(), which finds or creates a row and then fills it. The sort
 * column belongs to the list class and not to one list, so the fixture puts it back to column 0
 * before and after each test.
 */
#include "ui/main/TListaEquipamentos.h"

#include "ui/main/IconesZEDA.h"

#include "GuiTest.h"

#include <QHeaderView>

#include <gtest/gtest.h>

namespace zeda {
namespace {

// Gives a report that fills a complete row: model 4 shows as "ORIM40" and port 5546 is left out of
// the address cell. A serial that cannot be parsed fails the test through EXPECT_TRUE, yet the
// report is still returned.
TInfoColetorVTR1 relatorio(const char* serie, const char* ip, std::uint16_t porta = 5546)
{
    TInfoColetorVTR1 info;
    EXPECT_TRUE(TextoParaSerie(serie, info.Info.NumSerie));
    info.EnderecoIP = ip;
    info.Porta = porta;
    info.Info.Origem = ORIGEM_APLICACAO;
    info.Info.Modelo = 4;
    info.Info.VersaoBootLoader = 3;
    info.Versao = "1.00.31";
    return info;
}

class ListaEquipamentosTest : public ::testing::Test {
protected:
    ListaEquipamentosTest() { TListaEquipamentos::definirColunaOrdenacao(0); }
    ~ListaEquipamentosTest() override { TListaEquipamentos::definirColunaOrdenacao(0); }

    // The lookup goes by serial number, so a second report with the same serial refills the
    // existing row, even if its address has changed, and the returned pointer is the same.
    QTreeWidgetItem* adicionar(const TInfoColetorVTR1& info)
    {
        QTreeWidgetItem* linha = m_lista.procurarOuCriar(info, false);
        m_lista.preencher(linha, info);
        return linha;
    }

    // Reads the rows in their current order, so calling it after ordenar() shows the result of the
    // sort.
    QStringList coluna(int c) const
    {
        QStringList textos;
        for (int i = 0; i < m_lista.quantidade(); ++i)
            textos << m_lista.linha(i)->text(c);
        return textos;
    }

    TListaEquipamentos m_lista;
};

TEST_F(ListaEquipamentosTest, SortsSerialsByBytesAddressesAsNumbersAndTextWithoutCase)
{
    TInfoColetorVTR1 a = relatorio("1:2345:6789:7", "10.0.0.1");
    TInfoColetorVTR1 b = relatorio("1:300:0:1", "192.168.0.1");
    TInfoColetorVTR1 c = relatorio("1:300:0:2", "10.0.0.10", 6000);
    a.Versao = "1.00.31b";
    b.Versao = "1.00.31A";
    c.Versao = "1.00.31c";
    c.Info.Modelo = 5;
    // The first octet sits in the lowest byte: 0x0900000A holds 0A, 00, 00, 09 from low to high,
    // which is 10.0.0.9.
    c.Rede.IPServidor = 0x0900000A;  // 10.0.0.9
    b.Rede.IPServidor = 0x0A00000A;  // 10.0.0.10
    for (const auto& info : {a, b, c})
        adicionar(info);

    struct Caso {
        int coluna;
        QStringList series;
    };
    const Caso casos[] = {
        // 300 < 2345 as 16-bit words, though not as text.
        {COL_NUM_SERIE, {QStringLiteral("1:300:0:1"), QStringLiteral("1:300:0:2"), QStringLiteral("1:2345:6789:7")}},
        // 10.0.0.1 < 10.0.0.10 (with a port) < 192.168.0.1.
        {COL_IP, {QStringLiteral("1:2345:6789:7"), QStringLiteral("1:300:0:2"), QStringLiteral("1:300:0:1")}},
        // "1.00.31A" between "b" and "c" only when case is ignored.
        {COL_VERSAO, {QStringLiteral("1.00.31A"), QStringLiteral("1.00.31b"), QStringLiteral("1.00.31c")}},
    };
    // The same three rows are sorted again for each case, starting from the order the case before
    // left.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.coluna);
        TListaEquipamentos::definirColunaOrdenacao(caso.coluna);
        m_lista.ordenar();
        // The version column is compared by its own text; for the other columns the serials tell
        // which row landed where.
        EXPECT_EQ(coluna(caso.coluna == COL_VERSAO ? COL_VERSAO : COL_NUM_SERIE), caso.series);
    }

    // The server column as numbers; an empty server cannot be compared, so
    // the order of the other two decides nothing about it.
    TListaEquipamentos::definirColunaOrdenacao(COL_SERVIDOR);
    EXPECT_TRUE(TListaEquipamentos::menor(*m_lista.procurar(QStringLiteral("1:300:0:2")),
                                          *m_lista.procurar(QStringLiteral("1:300:0:1")), COL_SERVIDOR));
    // Row 1:2345:6789:7 never had a server set. Being "not less" in both directions makes it
    // equivalent to the other row, so neither is placed ahead because of the missing value.
    EXPECT_FALSE(TListaEquipamentos::menor(*m_lista.procurar(QStringLiteral("1:2345:6789:7")),
                                           *m_lista.procurar(QStringLiteral("1:300:0:1")), COL_SERVIDOR));
    EXPECT_FALSE(TListaEquipamentos::menor(*m_lista.procurar(QStringLiteral("1:300:0:1")),
                                           *m_lista.procurar(QStringLiteral("1:2345:6789:7")), COL_SERVIDOR));
}

TEST_F(ListaEquipamentosTest, AddressCaptionFollowsThePorts)
{
    QTreeWidgetItem* padrao = adicionar(relatorio("1:1:1:1", "10.0.0.1"));
    m_lista.atualizarTituloIP();
    EXPECT_EQ(m_lista.headerItem()->text(COL_IP), QStringLiteral("IP"));
    // One row with a port other than 5546 is enough to change the caption for the whole column,
    // and that row's cell then carries the port.
    adicionar(relatorio("1:1:1:2", "10.0.0.2", 6000));
    m_lista.atualizarTituloIP();
    EXPECT_EQ(m_lista.headerItem()->text(COL_IP), QStringLiteral("IP:Porta"));
    EXPECT_EQ(m_lista.procurar(QStringLiteral("1:1:1:2"))->text(COL_IP), QStringLiteral("10.0.0.2:6000"));
    // With the only row on another port gone, the caption has to fall back to "IP".
    m_lista.removerLinha(m_lista.procurar(QStringLiteral("1:1:1:2")));
    m_lista.atualizarTituloIP();
    EXPECT_EQ(m_lista.headerItem()->text(COL_IP), QStringLiteral("IP"));
    EXPECT_EQ(padrao->text(COL_IP), QStringLiteral("10.0.0.1"));
}

TEST_F(ListaEquipamentosTest, FillingFollowsTheOriginAndAge)
{
    TInfoColetorVTR1 estranho = relatorio("2:0:0:1", "10.0.0.3");
    // An origin other than the application one leaves the type as "?" and blanks the cells from
    // the version on, although the report carries a version. The address cell is exempt from the
    // check.
    estranho.Info.Origem = 7;
    QTreeWidgetItem* linha = adicionar(estranho);
    EXPECT_EQ(linha->text(COL_TIPO), QStringLiteral("?"));
    for (int c = COL_VERSAO; c < NUM_COLUNAS_LISTA; ++c) {
        if (c == COL_IP) continue;
        EXPECT_TRUE(linha->text(c).isEmpty()) << c;
    }
    // The image does not depend on the type text: this row shows "?" and still gets the
    // application image.
    EXPECT_EQ(TListaEquipamentos::imagem(linha), IMG_APLICACAO);

    TInfoColetorVTR1 antigo = relatorio("2:0:0:2", "10.0.0.4");
    // Only the version differs from the defaults of relatorio(), so 1.00.17 alone brings the
    // old-device image.
    antigo.Versao = "1.00.17";
    EXPECT_EQ(TListaEquipamentos::imagem(adicionar(antigo)), IMG_ANTIGO);

    // A report for a row that exists refills it and keeps what the row owns.
    TListaEquipamentos::item(linha).Ausente = true;
    estranho.Info.Origem = ORIGEM_APLICACAO;
    estranho.EnderecoIP = "10.0.0.33";
    // The serial is unchanged while origin and address are new, so the row must be found again and
    // its "?" replaced by the model name.
    QTreeWidgetItem* mesma = adicionar(estranho);
    EXPECT_EQ(mesma, linha);
    EXPECT_EQ(linha->text(COL_TIPO), QStringLiteral("ORIM40"));
    EXPECT_EQ(linha->text(COL_IP), QStringLiteral("10.0.0.33"));
    // The flag was set on the row's item and is not part of the report, so refilling must leave it
    // alone.
    EXPECT_TRUE(TListaEquipamentos::item(linha).Ausente);
    EXPECT_EQ(m_lista.quantidade(), 2);
}

TEST_F(ListaEquipamentosTest, CopyTextHasTheVisibleColumnsAndEndsRowsWithATabWhenTheLastIsHidden)
{
    TInfoColetorVTR1 info = relatorio("1:2:3:4", "10.0.0.5", 6000);
    info.Rede.IPServidor = 0x0100000A;  // 10.0.0.1
    info.Rede.Gateway = 0xFE00000A;     // 10.0.0.254
    adicionar(info);
    // Gateway is the last column and starts hidden, which leaves a tab after "Servidor" before the
    // line break. The data rows end the same way.
    const QString cabecalho = QStringLiteral("Nº Série\tTipo\tVersão\tIP\tServidor\t\n");
    EXPECT_EQ(m_lista.textoCopia(),
              cabecalho + QStringLiteral("1:2:3:4\tORIM40\t1.00.31\t10.0.0.5:6000\t10.0.0.1\t\n"));

    // Once the last column is visible the closing tab disappears. MAC comes out between IP and
    // Servidor, at its place in the column order and not in the order of these calls; an unset MAC
    // is written as zeros.
    m_lista.mostrarColuna(COL_GATEWAY, true);
    m_lista.mostrarColuna(COL_MAC, true);
    EXPECT_EQ(m_lista.textoCopia(),
              QStringLiteral("Nº Série\tTipo\tVersão\tIP\tMAC\tServidor\tGateway\n"
                             "1:2:3:4\tORIM40\t1.00.31\t10.0.0.5:6000\t00:00:00:00:00:00\t10.0.0.1\t10.0.0.254\n"));
}

}  // namespace
}  // namespace zeda
