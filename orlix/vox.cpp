/*
 * Plays one Ogg piece at a time through the platform's MCI-style commands, with the device number
 * from a successful open deciding whether the other calls do anything.
 */
#include "orlix/vox.h"

#include "platform/music.h"

namespace {

class OggVox final : public Orlix::Vox {
public:
    ~OggVox() override { Close(); }

    bool Load(const char* fileName) override {
        // Closing first keeps a second Load from losing the device number of the piece already
        // open.
        Close();
        plat::MciOpenParams open;
        open.deviceType = "oggvorbis";
        open.elementName = fileName;
        if (plat::MciSendCommand(0, plat::mci::Open,
                                 plat::mci::Wait | plat::mci::OpenType | plat::mci::OpenElement,
                                 &open) != 0) {
            return false;
        }
        device = open.deviceId;
        return true;
    }
    bool Play() override {
        plat::MciPlayParams play;
        return device && plat::MciSendCommand(device, plat::mci::Play, plat::mci::From, &play) == 0;
    }
    bool Stop() override {
        return device && plat::MciSendCommand(device, plat::mci::Stop, plat::mci::Wait, nullptr) == 0;
    }
    bool Close() override {
        if (!device) return false;
        plat::MciSendCommand(device, plat::mci::Close, plat::mci::Wait, nullptr);
        device = 0;
        return true;
    }
    void Release() override { delete this; }

private:
    // Zero means nothing is open: Play, Stop and Close then return false without sending a
    // command.
    uint16_t device = 0;
};

}  // namespace

Orlix::Vox* CreateVox() {
    return new OggVox;
}
