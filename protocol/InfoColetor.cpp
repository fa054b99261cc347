#include "protocol/InfoColetor.h"

#include <algorithm>

namespace zeda {

namespace {

template <std::size_t N> std::array<std::uint8_t, N> lerArray(TRespostaVTR1& r)
{
    const Bytes b = r.LerVetorBytes(N);
    std::array<std::uint8_t, N> a{};
    std::copy(b.begin(), b.end(), a.begin());
    return a;
}

}  // namespace

InfoEquipamento LerInfoEquipamento(TRespostaVTR1& r, bool comComplemento)
{
    InfoEquipamento info;
    info.Origem = r.LerU16();
    info.Modelo = r.LerU16();
    info.VersaoHardware = r.LerU16();
    info.VersaoBootLoader = r.LerU16();
    info.CPU = r.LerU16();
    // The eight serial bytes travel in wire order; reading them as one
    // little-endian u64 and storing it back the same way keeps that order.
    const std::uint64_t serie = r.LerU64Carga();
    GravarU64LE(info.NumSerie.data(), serie);
    if (comComplemento) info.Complemento = lerArray<3>(r);
    return info;
}

ConfigIP LerConfigIP(TRespostaVTR1& r, bool comGateway)
{
    ConfigIP c;
    c.MAC = lerArray<6>(r);
    c.IP = r.LerIP();
    c.Mascara = r.LerIP();
    c.MACServidor = lerArray<6>(r);
    c.IPServidor = r.LerIP();
    if (comGateway && r.Restantes() >= 4) c.Gateway = r.LerIP();
    return c;
}

}  // namespace zeda
