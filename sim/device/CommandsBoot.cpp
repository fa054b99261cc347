// The boot loader's firmware blocks (format 10, codes 1 and 3).

#include "protocol/wire/TRespostaVTR1.h"
#include "sim/device/CommandHandlers.h"

namespace zeda::sim::handlers {

namespace {

std::uint16_t block(CommandCall& call, bool first)
{
    const Bytes data = call.params.LerVetorBytes(BOOT_BLOCK_SIZE);
    SimDevice& device = call.device;
    BootLoader::Answer a = device.bootLoader().block(first, data, device.nowMs(), device.profile());
    // The block path refuses every image it does not install, except one without a header.
    if (a.received) device.recordFirmware(std::move(*a.received), a.code != BOOT_RECUSADO);
    call.replyCode = a.code;
    if (a.next) call.payload.EscreverU16(*a.next);
    if (a.startApplication) call.after = AfterAnswer::LeaveBootLoader;
    return STATUS_OK;
}

}  // namespace

std::uint16_t bootPrimeiroBloco(CommandCall& call)
{
    return block(call, true);
}

std::uint16_t bootProximoBloco(CommandCall& call)
{
    return block(call, false);
}

}  // namespace zeda::sim::handlers
