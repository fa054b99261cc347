#include "support/VersaoArquivo.h"

#include "support/Version.h"

namespace zeda {

std::string VersaoArquivo()
{
    // "+ 0" keeps a component that the project version leaves out as 0.
    return std::to_string(ZEDA_VERSION_MAJOR + 0) + "." + std::to_string(ZEDA_VERSION_MINOR + 0) + "." +
           std::to_string(ZEDA_VERSION_PATCH + 0) + "." + std::to_string(ZEDA_VERSION_TWEAK + 0);
}

}  // namespace zeda
