/*
 * Drives the log base class through a subclass that collects the written lines in memory, with a
 * fixed clock for the stamps. A message that passes the active and channel checks has its line
 * breaks replaced and is compared with the one before. Repeats are held back until a different
 * message arrives, and then a summary line goes out ahead of it.
 */
#include "support/TLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeda {
namespace {

class TLogMemoria final : public TLog {
public:
    void Escrever(const std::string& linha) override { linhas.push_back(linha); }
    std::vector<std::string> linhas;
};

class LogTest : public ::testing::Test {
protected:
    LogTest()
    {
        log.setAtivo(true);
        log.setRelogio([] { return DataHora{2024, 3, 5, 7, 8, 9, 4}; });
    }
    // RegistrarTodas outlives the fixture, so leaving it true would switch folding off for the
    // tests that follow.
    ~LogTest() override { RegistrarTodas.store(false); }

    std::vector<std::string> run(const std::vector<std::string>& mensagens)
    {
        for (const auto& m : mensagens)
            log.Registrar(m);
        return log.linhas;
    }

    TLogMemoria log;
};

const std::string kSummary = "...(ÚLTIMA MENSAGEM REPETIDA ";

TEST_F(LogTest, FoldsRunsOfIdenticalMessages)
{
    struct Case {
        std::vector<std::string> in;
        std::vector<std::string> out;
    };
    // The count includes the line already written: five times "a" gives one "a" and a summary of
    // 5.
    const Case cases[] = {
        {{"a", "a", "a", "a", "a", "b"}, {"a", kSummary + "5 VEZES)", "b"}},
        {{"a", "a", "b", "b", "b", "a"}, {"a", kSummary + "2 VEZES)", "b", kSummary + "3 VEZES)", "a"}},
        {{"a", "b", "a"}, {"a", "b", "a"}},
        {{"a", "a", "a"}, {"a"}},  // a run still open has no summary yet
        // The key is the message after line breaks are replaced.
        {{"a\r\n", "a\n", "b"}, {"a<br>", kSummary + "2 VEZES)", "b"}},
        // Right after creation an empty message repeats the initial empty key.
        {{"", "a"}, {kSummary + "2 VEZES)", "a"}},
    };
    // A fresh log for each case, since the last message and its repeat count would otherwise carry
    // over.
    for (const Case& c : cases) {
        TLogMemoria fresh;
        fresh.setAtivo(true);
        for (const auto& m : c.in)
            fresh.Registrar(m);
        EXPECT_EQ(fresh.linhas, c.out) << "first: [" << c.in.front() << "] count " << c.in.size();
    }
}

TEST_F(LogTest, RegistrarTodasWritesEveryRepeat)
{
    RegistrarTodas.store(true);
    EXPECT_EQ(run({"", "a", "a", "a", "b"}), (std::vector<std::string>{"", "a", "a", "a", "b"}));
}

TEST_F(LogTest, LineBreaksBecomeBr)
{
    // A \r\n pair is one break and a lone \r is left alone, so the closing \n\r\n gives two <br>.
    EXPECT_EQ(run({"x\r\ny\nz\rw\n\r\n"}), (std::vector<std::string>{"x<br>y<br>z\rw<br><br>"}));
}

TEST_F(LogTest, TimeStampPrefixesMessagesAndSummaries)
{
    log.setComDataHora(true);
    run({"a", "a"});
    // The summary for the two "a" lines is written when "b" arrives, so it already carries the
    // format set here.
    log.setFormatoDataHora("yyyy-mm-dd hh:nn:ss.zzz");
    run({"b"});
    EXPECT_EQ(log.linhas,
              (std::vector<std::string>{"2024-03-05 07:08:09 a", "2024-03-05 07:08:09.004 " + kSummary + "2 VEZES)",
                                        "2024-03-05 07:08:09.004 b"}));
}

TEST_F(LogTest, InactiveLogAndDisabledChannelsWriteNothing)
{
    EXPECT_TRUE(log.channelEnabled(0));
    EXPECT_TRUE(log.channelEnabled(-1));
    EXPECT_TRUE(log.channelEnabled(5));  // beyond the table
    log.setChannelEnabled(-2, false);    // ignored
    EXPECT_TRUE(log.channelEnabled(-2));
    log.setChannelEnabled(2, false);  // grows the table, new channels enabled
    EXPECT_TRUE(log.channelEnabled(1));
    EXPECT_FALSE(log.channelEnabled(2));

    log.Registrar("c2", 2);
    log.Registrar("c1", 1);
    log.Registrar("c9", 9);
    log.setAtivo(false);
    log.Registrar("off");
    log.setAtivo(true);
    // A dropped message must not take part in folding either.
    log.Registrar("c9", 2);
    // The "c9" sent to disabled channel 2 left no trace. Had it counted as a repeat of the earlier
    // "c9", a summary would stand before "c0".
    log.Registrar("c0");
    EXPECT_EQ(log.linhas, (std::vector<std::string>{"c1", "c9", "c0"}));
}

}  // namespace
}  // namespace zeda
