/*
 * Tests where settings and logs go: beside the program, in a folder next to bin, or under the
 * user's home. Each case describes a tree, the folders that count as read-only and an environment;
 * preparar() builds the tree and installs both fakes, and then the two path functions are asked.
 * The fakes and the executable path are global to the process, so the fixture's destructor resets
 * them.
 */
#include "support/Caminhos.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace zeda {
namespace {

namespace fs = std::filesystem;

// Which folder gets the settings and the logs, in an application tree
// App/bin/zeda under a temporary folder, with the user's home and the
// environment faked so that nothing lands in the real home.
struct CasoPasta {
    // Also becomes part of the test name, so it may hold only letters and digits and must be
    // unique in the table.
    const char* nome;
    bool instalado;                 // App/share/zeda exists
    std::set<std::string> irmaos;   // folders made beside bin: "config", "logs"
    std::set<std::string> fixas;    // folders (under the root) the user may not write into
    std::map<std::string, std::string> ambiente;  // a value starting with "/" is under the root
    const char* config;             // expected, under the root
    const char* logs;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const CasoPasta& caso, std::ostream* os)
{
    *os << caso.nome;
}

class PastaUsuario : public ::testing::TestWithParam<CasoPasta> {
protected:
    PastaUsuario()
    {
        // A counter is used because the name of a parameterised test contains a slash, which would
        // add a folder level.
        m_root = fs::temp_directory_path() /
                 ("zeda-user-paths-" + std::to_string(::getpid()) + "-" + std::to_string(++s_contador));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "App" / "bin");
        setExecutablePathForTesting((m_root / "App" / "bin" / "zeda").string());
    }
    ~PastaUsuario() override
    {
        setAmbienteCaminhosForTesting({});
        setExecutablePathForTesting("");
        fs::remove_all(m_root);
    }

    void preparar(const CasoPasta& caso)
    {
        if (caso.instalado) fs::create_directories(m_root / "App" / "share" / "zeda");
        for (const auto& irmao : caso.irmaos)
            fs::create_directory(m_root / "App" / irmao);
        // The check receives folders with a trailing slash and compares the whole string, so the
        // entries need the slash too, and a folder below a listed one is not covered.
        std::set<std::string> fixas;
        for (const auto& f : caso.fixas)
            fixas.insert(sobRaiz(f) + "/");
        std::map<std::string, std::string> ambiente;
        // "/home" becomes a folder under the temporary root, while "cfg" stays as it is, so the
        // relative-path case really passes a relative value.
        for (const auto& [nome, valor] : caso.ambiente)
            ambiente[nome] = !valor.empty() && valor.front() == '/' ? sobRaiz(valor) : valor;
        // Both lambdas hold copies of the local sets, because they are called after this function
        // has returned.
        setAmbienteCaminhosForTesting({[fixas](const std::string& pasta) { return fixas.count(pasta) == 0; },
                                       [ambiente](const std::string& nome) {
                                           auto it = ambiente.find(nome);
                                           return it == ambiente.end() ? std::string() : it->second;
                                       }});
    }

    std::string sobRaiz(const std::string& resto) const
    {
        // Reads the first character, so resto must not be empty.
        return m_root.string() + (resto.front() == '/' ? "" : "/") + resto;
    }

    fs::path m_root;
    static inline int s_contador = 0;
};

TEST_P(PastaUsuario, SettingsAndLogsFolder)
{
    const CasoPasta& caso = GetParam();
    preparar(caso);
    EXPECT_EQ(CaminhoConfig("ZEDA.ini"), sobRaiz(caso.config));
    EXPECT_EQ(CaminhoLogs("ZEDAlog.log"), sobRaiz(caso.logs));
    // The folder the file goes into exists afterwards (a build folder's
    // already did); the file itself is left to its writer.
    EXPECT_TRUE(fs::is_directory(fs::path(sobRaiz(caso.config)).parent_path()));
    EXPECT_TRUE(fs::is_directory(fs::path(sobRaiz(caso.logs)).parent_path()));
    EXPECT_FALSE(fs::exists(sobRaiz(caso.config)));
}

const std::map<std::string, std::string> kHome = {{"HOME", "/home"}};

// Settings and logs are decided separately: a read-only config folder sends the settings home
// while the logs stay in bin. A writable sibling wins even in an installed program; otherwise an
// installed or read-only one uses the home folder, or an absolute XDG folder if set. "/state/"
// shows that a trailing slash is not doubled.
INSTANTIATE_TEST_SUITE_P(
    Regra, PastaUsuario,
    ::testing::Values(
        CasoPasta{"BuildFolder", false, {}, {}, kHome, "/App/bin/ZEDA.ini", "/App/bin/ZEDAlog.log"},
        CasoPasta{"BuildFolderWithSiblings", false, {"config", "logs"}, {}, kHome, "/App/config/ZEDA.ini",
                  "/App/logs/ZEDAlog.log"},
        CasoPasta{"ReadOnlyExecutableFolder", false, {}, {"/App/bin"}, kHome, "/home/.config/zeda/ZEDA.ini",
                  "/home/.local/state/zeda/logs/ZEDAlog.log"},
        CasoPasta{"XdgVariables",
                  false,
                  {},
                  {"/App/bin"},
                  {{"HOME", "/home"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_STATE_HOME", "/state/"}},
                  "/cfg/zeda/ZEDA.ini",
                  "/state/zeda/logs/ZEDAlog.log"},
        CasoPasta{"RelativeXdgVariablesAreIgnored",
                  false,
                  {},
                  {"/App/bin"},
                  {{"HOME", "/home"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_STATE_HOME", "state"}},
                  "/home/.config/zeda/ZEDA.ini",
                  "/home/.local/state/zeda/logs/ZEDAlog.log"},
        CasoPasta{"ReadOnlySiblingOnly", false, {"config"}, {"/App/config"}, kHome, "/home/.config/zeda/ZEDA.ini",
                  "/App/bin/ZEDAlog.log"},
        // Even where the user may write into the installed bin folder (root).
        CasoPasta{"InstalledProgram", true, {}, {}, kHome, "/home/.config/zeda/ZEDA.ini",
                  "/home/.local/state/zeda/logs/ZEDAlog.log"},
        CasoPasta{"InstalledProgramWithItsOwnConfigFolder", true, {"config"}, {}, kHome, "/App/config/ZEDA.ini",
                  "/home/.local/state/zeda/logs/ZEDAlog.log"},
        CasoPasta{"NoHomeKeepsTheExecutableFolder", false, {}, {"/App/bin"}, {}, "/App/bin/ZEDA.ini",
                  "/App/bin/ZEDAlog.log"}),
    [](const ::testing::TestParamInfo<CasoPasta>& info) { return std::string(info.param.nome); });

// GoogleTest does not allow TEST_P and TEST_F in one suite, so the plain test gets a class of its
// own. It has no parameter and must not call GetParam().
class PastaUsuarioCriada : public PastaUsuario {};

TEST_F(PastaUsuarioCriada, PrivateWhenMadeAndLeftAloneWhenThere)
{
    // The two expected paths may stay empty, since preparar() does not read them.
    preparar({"", true, {}, {}, kHome, "", ""});
    const std::string logs = CaminhoLogs("ZEDAlog.log");
    ASSERT_EQ(logs, sobRaiz("/home/.local/state/zeda/logs/ZEDAlog.log"));
    // None of these folders existed before the call, not even the faked home, so each level was
    // made by it and each must be private.
    for (const char* pasta : {"/home", "/home/.local", "/home/.local/state", "/home/.local/state/zeda",
                              "/home/.local/state/zeda/logs"}) {
        struct stat info{};
        ASSERT_EQ(::stat(sobRaiz(pasta).c_str(), &info), 0) << pasta;
        // st_mode also holds the file type; the mask leaves just the permission bits.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << pasta;
    }
    // A folder that is there already keeps its mode.
    fs::permissions(sobRaiz("/home/.local/state/zeda/logs"), fs::perms(0750));
    // Another file name sends the call through the folder step again. 0750 differs from the 0700
    // of a new folder, so a mode set anew would show.
    EXPECT_EQ(CaminhoLogs("imagem-vtr.log"), sobRaiz("/home/.local/state/zeda/logs/imagem-vtr.log"));
    EXPECT_EQ(fs::status(sobRaiz("/home/.local/state/zeda/logs")).permissions() & fs::perms::all, fs::perms(0750));
}

TEST(PastaDados, ShareFolderBesideTheExecutableFolder)
{
    // Nothing has to exist at this path; the result is worked out from the text alone.
    setExecutablePathForTesting("/opt/zeda/bin/zeda");
    EXPECT_EQ(PastaDados(), "/opt/zeda/share/zeda/");
    setExecutablePathForTesting("");
}

}  // namespace
}  // namespace zeda
