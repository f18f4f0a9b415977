// The 23 sound effects of se/, synthesised as 16-bit mono PCM wave files.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "assets/builder/generator.h"
#include "assets/builder/sound_common.h"

namespace assets {
namespace {

constexpr int kRate = 22050;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

using Signal = std::vector<float>;

int Samples(float seconds) {
    return static_cast<int>(seconds * kRate);
}

// Exponential slide from a to b over the length; t in 0..1.
float Slide(float a, float b, float t) {
    return a * std::pow(b / a, std::clamp(t, 0.0f, 1.0f));
}

// An oscillator that follows a changing frequency without jumps in phase.
class Osc {
public:
    float Sine(float hz) { return std::sin(kTwoPi * Step(hz)); }
    // A pulse whose high and low parts cancel over each cycle at any duty: a narrow pulse swung
    // between +1 and -1 would carry a steady offset of 2 * duty - 1.
    float Square(float hz, float duty = 0.5f) {
        return (Step(hz) < duty ? 1.0f : -1.0f) + (1.0f - 2.0f * duty);
    }
    float Saw(float hz) { return 2.0f * Step(hz) - 1.0f; }
    float Triangle(float hz) {
        const float p = Step(hz);
        return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
    }

private:
    float Step(float hz) {
        const float p = phase_;
        phase_ += hz / kRate;
        phase_ -= std::floor(phase_);
        return p;
    }
    float phase_ = 0.0f;
};

// One-pole low-pass with a cutoff that may change every sample.
class LowPass {
public:
    float Run(float x, float hz) {
        const float a = 1.0f - std::exp(-kTwoPi * hz / kRate);
        y_ += a * (x - y_);
        return y_;
    }

private:
    float y_ = 0.0f;
};

float Decay(float t, float tau) {
    return std::exp(-t / tau);
}

// Builds a signal of the given length from a function of the time in seconds.
Signal Make(float seconds, const std::function<float(float)>& fn) {
    Signal s(Samples(seconds));
    for (size_t i = 0; i < s.size(); ++i) s[i] = fn(static_cast<float>(i) / kRate);
    return s;
}

// A short fade at both ends of a one-shot effect, so it neither starts nor stops with a click.
Signal Edges(Signal s) {
    const size_t in = std::min<size_t>(s.size() / 4, Samples(0.002f));
    const size_t out = std::min<size_t>(s.size() / 4, Samples(0.006f));
    for (size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / in;
    for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / out;
    return s;
}

// A loop of `seconds` from a signal generated a little longer: its extra tail is cross-faded
// into its head, so the last sample leads into the first as smoothly as any other pair.
Signal Loop(float seconds, const std::function<float(float)>& fn) {
    const int n = Samples(seconds), fade = Samples(0.05f);
    Signal s(n + fade);
    for (int i = 0; i < n + fade; ++i) s[i] = fn(static_cast<float>(i) / kRate);
    for (int i = 0; i < fade; ++i) {
        const float w = static_cast<float>(i) / fade;
        s[i] = s[i] * w + s[n + i] * (1.0f - w);
    }
    s.resize(n);
    return s;
}

Signal Explosion(float seconds, float bright, float tau, float thumpHz, uint32_t seed) {
    Noise noise(seed);
    LowPass lp, lp2;
    Osc thump;
    return Make(seconds, [=](float t) mutable {
        const float u = t / seconds;
        const float body = lp.Run(noise.Next(), Slide(bright, 150.0f, u)) * 2.2f;
        const float low = thump.Sine(Slide(thumpHz, thumpHz * 0.4f, u * 2.0f)) * Decay(t, tau * 0.6f);
        return (body + 0.8f * low + 0.15f * lp2.Run(noise.Next(), 6000.0f)) * Decay(t, tau);
    });
}

Signal BossExplosion() {
    Noise noise(505), pops(77);
    LowPass lp, lp2;
    Osc rumble;
    float pop = 0.0f;
    return Make(2.8f, [=](float t) mutable {
        const float u = t / 2.8f;
        float x = lp.Run(noise.Next(), Slide(4000.0f, 90.0f, u)) * 2.5f * Decay(t, 0.9f);
        x += 0.7f * rumble.Sine(Slide(55.0f, 28.0f, u)) * Decay(t, 0.8f);
        // Secondary blasts crackle through the first second and a half.
        if (t < 1.5f && pops.Below(900) == 0) pop = 1.0f;
        pop *= 0.9985f;
        x += pop * lp2.Run(noise.Next(), 2500.0f) * 2.0f;
        return x;
    });
}

Signal Siren() {
    Osc osc, osc2;
    return Edges(Make(2.4f, [=](float t) mutable {
        const float cycle = std::fmod(t, 0.6f) / 0.6f;
        const float tri = cycle < 0.5f ? cycle * 2.0f : 2.0f - cycle * 2.0f;
        const float hz = 520.0f + 420.0f * tri;
        const float x = std::clamp(osc.Sine(hz) * 2.5f, -1.0f, 1.0f);
        return 0.7f * x + 0.3f * osc2.Square(hz * 0.5f, 0.5f);
    }));
}

Signal Beeps(const std::vector<float>& tones, float each, float tau) {
    Osc osc, osc2;
    return Edges(Make(each * tones.size() + tau * 2.0f, [=](float t) mutable {
        const size_t k = std::min(tones.size() - 1, static_cast<size_t>(t / each));
        const float local = t - k * each;
        return (0.6f * osc.Triangle(tones[k]) + 0.4f * osc2.Sine(tones[k] * 2.0f)) * Decay(local, tau);
    }));
}

Signal Shot() {
    Osc osc;
    Noise noise(4);
    return Edges(Make(0.12f, [=](float t) mutable {
        return (0.8f * osc.Square(Slide(1700.0f, 450.0f, t / 0.1f), 0.25f) + 0.2f * noise.Next()) *
               Decay(t, 0.04f);
    }));
}

Signal WaveSweep() {
    Osc osc, mod;
    Noise noise(7);
    LowPass lp;
    return Edges(Make(1.6f, [=](float t) mutable {
        const float env = std::min(t / 0.15f, 1.0f) * Decay(t, 0.5f);
        const float hz = Slide(180.0f, 1400.0f, t / 1.2f);
        const float tone = osc.Sine(hz + 60.0f * mod.Sine(hz * 0.5f));
        const float air = noise.Next() - lp.Run(noise.Next(), Slide(500.0f, 4000.0f, t / 1.6f));
        return env * (0.6f * tone + 0.5f * air);
    }));
}

Signal Crash() {
    Noise noise(88);
    Osc saw;
    float held = 0.0f;
    int hold = 0;
    return Edges(Make(1.4f, [=](float t) mutable {
        // Sample-and-hold at a falling rate: the sound of a machine breaking up.
        if (hold-- <= 0) {
            held = noise.Next();
            hold = static_cast<int>(Slide(3.0f, 14.0f, t / 1.4f));
        }
        const float x = 0.7f * held + 0.5f * saw.Saw(Slide(320.0f, 40.0f, t / 1.2f));
        return std::clamp(x * 1.6f, -1.0f, 1.0f) * Decay(t, 0.45f);
    }));
}

Signal Chatter() {
    Noise pick(31);
    std::vector<float> tones;
    for (int i = 0; i < 8; ++i) tones.push_back(600.0f + 150.0f * pick.Below(12));
    Osc osc;
    return Edges(Make(0.34f, [=](float t) mutable {
        const size_t k = std::min<size_t>(7, static_cast<size_t>(t / 0.04f));
        return 0.7f * osc.Square(tones[k], 0.5f) * (t < 0.32f ? 1.0f : 0.0f);
    }));
}

Signal Click() {
    Noise noise(3);
    Osc osc;
    return Edges(Make(0.03f, [=](float t) mutable {
        return (0.6f * noise.Next() + 0.6f * osc.Sine(2200.0f)) * Decay(t, 0.004f);
    }));
}

Signal Laser() {
    Osc osc, vib;
    LowPass lp;
    return Edges(Make(0.3f, [=](float t) mutable {
        const float hz = Slide(2600.0f, 500.0f, t / 0.28f) * (1.0f + 0.03f * vib.Sine(40.0f));
        return lp.Run(osc.Saw(hz), 5000.0f) * 1.4f * Decay(t, 0.12f);
    }));
}

Signal EnemyShot() {
    Osc osc;
    return Edges(Make(0.07f, [=](float t) mutable {
        return osc.Triangle(Slide(950.0f, 380.0f, t / 0.07f)) * Decay(t, 0.025f);
    }));
}

Signal Warp() {
    Osc osc, trem, sparkle;
    return Edges(Make(1.1f, [=](float t) mutable {
        const float u = t / 1.1f;
        const float env = std::min(u / 0.7f, 1.0f) * (u > 0.75f ? Decay(t - 0.825f, 0.08f) : 1.0f);
        const float hz = Slide(90.0f, 2000.0f, u);
        const float wobble = 0.6f + 0.4f * trem.Sine(Slide(6.0f, 30.0f, u));
        return env * wobble * (0.7f * osc.Sine(hz) + 0.3f * sparkle.Square(hz * 1.5f, 0.5f) * u);
    }));
}

Signal Hit() {
    Osc osc;
    Noise noise(16);
    LowPass lp;
    return Edges(Make(0.35f, [=](float t) mutable {
        const float thud = osc.Sine(Slide(140.0f, 45.0f, t / 0.2f)) * Decay(t, 0.1f);
        return thud + 1.5f * lp.Run(noise.Next(), 1800.0f) * Decay(t, 0.05f);
    }));
}

// The boss laser: a buzzing beam. Its pitch and tremolo repeat a whole number of times per loop.
Signal BeamLoop() {
    Osc a, b, trem;
    LowPass lp;
    return Loop(1.0f, [=](float) mutable {
        const float x = 0.6f * a.Saw(110.0f) + 0.4f * b.Square(221.0f, 0.3f);
        return lp.Run(x, 2500.0f) * (0.75f + 0.25f * trem.Sine(8.0f));
    });
}

// The boss laser charging: a pulsing two-tone hum.
Signal ChargeLoop() {
    Osc a, b, pulse, wob;
    return Loop(1.0f, [=](float) mutable {
        const float w = 1.0f + 0.01f * wob.Sine(4.0f);
        const float x = 0.5f * a.Sine(440.0f * w) + 0.35f * b.Triangle(660.0f * w);
        return x * (0.55f + 0.45f * pulse.Sine(6.0f));
    });
}

Signal Static(float seconds, int holdSamples, uint32_t seed, float chop) {
    Noise noise(seed);
    float held = 0.0f;
    int hold = 0;
    Osc gate;
    return Edges(Make(seconds, [=](float) mutable {
        if (hold-- <= 0) {
            held = noise.Next();
            hold = holdSamples;
        }
        return held * (chop > 0.0f ? (gate.Square(chop, 0.6f) > 0.0f ? 1.0f : 0.3f) : 1.0f);
    }));
}

// Radio static without end; crackle bursts come and go at random.
Signal StaticLoop(float level, float hum, uint32_t seed) {
    Noise noise(seed), crackle(seed + 1);
    LowPass lp;
    Osc mains;
    return Loop(2.0f, [=](float) mutable {
        float x = 0.6f * noise.Next() - 0.3f * lp.Run(noise.Next(), 800.0f);
        if (crackle.Below(400) == 0) x += 1.2f * noise.Next();
        return level * (x + hum * mains.Sine(60.0f));
    });
}

Signal Burst() {
    Osc boom, carrier, mod;
    return Edges(Make(0.7f, [=](float t) mutable {
        const float low = boom.Sine(Slide(85.0f, 34.0f, t / 0.5f)) * Decay(t, 0.2f);
        const float fm = carrier.Sine(1800.0f + 900.0f * mod.Sine(2450.0f)) * Decay(t, 0.08f);
        return low + 0.5f * fm;
    }));
}

// Every effect's own peak is scaled by this, so that two of the loudest over the music still
// stay below full scale.
constexpr float kEffectHeadroom = 0.4f;

// Scales to a common peak (a quiet effect to its own), then stores 16-bit mono PCM.
void WriteWave(const std::filesystem::path& path, Signal s, float peak) {
    float max = 1e-6f;
    for (float x : s) max = std::max(max, std::fabs(x));
    Bytes pcm;
    for (float x : s) {
        const long v = std::lround(x / max * peak * kEffectHeadroom * 32767.0f);
        PutLe(pcm, static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32767L, 32767L))), 2);
    }
    Bytes out;
    PutText(out, "RIFF");
    PutLe(out, static_cast<uint32_t>(36 + pcm.size()), 4);
    PutText(out, "WAVEfmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, kRate, 4);
    PutLe(out, kRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    PutText(out, "data");
    PutLe(out, static_cast<uint32_t>(pcm.size()), 4);
    out.insert(out.end(), pcm.begin(), pcm.end());
    WriteGameFile(path, out);
}

void BuildSoundEffects(const BuildContext& ctx) {
    const auto dir = ctx.outDir / "se";
    std::filesystem::create_directories(dir);
    struct Effect {
        const char* name;
        Signal signal;
        float peak;
    };
    const Effect effects[] = {
        {"bomb00", Edges(Explosion(0.9f, 3000.0f, 0.28f, 60.0f, 100)), 0.9f},
        {"bomb01", Edges(Explosion(0.6f, 5000.0f, 0.16f, 90.0f, 101)), 0.8f},
        {"switch00", Beeps({1200.0f, 1800.0f}, 0.03f, 0.02f), 0.6f},
        {"warning", Siren(), 0.8f},
        {"fire", Shot(), 0.45f},
        {"boss_bomb", Edges(BossExplosion()), 0.95f},
        {"decide", Beeps({880.0f, 1320.0f}, 0.11f, 0.08f), 0.7f},
        {"malthen_wave", WaveSweep(), 0.85f},
        {"clush", Crash(), 0.9f},
        {"device2", Chatter(), 0.5f},
        {"click", Click(), 0.6f},
        {"tracinglaser", Laser(), 0.55f},
        {"enemy_shot", EnemyShot(), 0.4f},
        {"warps", Warp(), 0.7f},
        {"get", Beeps({1320.0f, 1760.0f, 2640.0f}, 0.045f, 0.04f), 0.55f},
        {"enemylaser", BeamLoop(), 0.6f},
        {"damage", Hit(), 0.85f},
        {"laserready", ChargeLoop(), 0.55f},
        {"noise_short", Static(0.25f, 1, 180, 0.0f), 0.5f},
        {"noise_short2", Static(0.35f, 5, 190, 24.0f), 0.5f},
        {"noise_long", StaticLoop(1.0f, 0.0f, 200), 0.55f},
        {"vovizerorod", Burst(), 0.85f},
        {"noise_min", StaticLoop(0.3f, 0.4f, 220), 0.2f},
    };
    for (const auto& e : effects) WriteWave(dir / (std::string(e.name) + ".wav"), e.signal, e.peak);
}

}  // namespace

VUMI_GENERATOR("50-sound", BuildSoundEffects);

}  // namespace assets
