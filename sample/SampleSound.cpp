#include "sample/SampleSound.h"

#include <cmath>

#include "formats/PackageWriter.h"
#include "formats/SoundWriter.h"

namespace sample {

namespace {

struct Bank {
  std::vector<uint8_t> table;
  std::vector<uint8_t> header;
  std::vector<uint8_t> data;
};

// `tones` programs, each one split over every note playing its own tone (a falling sine that
// fades out, so it ends without a click), and a table of `entries` entries, entry k keying
// program k % tones.
Bank ToneBank(int tones, int entries, uint32_t rate, double seconds, double lowestHz, int firstProgram = 0) {
  Bank bank;
  std::vector<formats::sound::Program> programs;
  std::vector<formats::sound::Sample> samples;
  std::vector<formats::sound::Vag> vags;
  const uint32_t count = static_cast<uint32_t>(rate * seconds);
  for (int i = 0; i < tones; ++i) {
    // Whole tones upward from the lowest.
    std::vector<int16_t> pcm = formats::sound::Sine(lowestHz * std::pow(2.0, i / 6.0), rate, count, 9000);
    for (uint32_t s = 0; s < count; ++s) {
      pcm[s] = static_cast<int16_t>(std::lround(pcm[s] * (1.0 - static_cast<double>(s) / count)));
    }
    const std::vector<uint8_t> body = formats::sound::AdpcmEncode(pcm);
    vags.push_back({static_cast<uint32_t>(bank.data.size()), static_cast<uint32_t>(body.size()), rate});
    bank.data.insert(bank.data.end(), body.begin(), body.end());
    formats::sound::Sample sample;
    sample.vagIndex = static_cast<uint16_t>(i);
    samples.push_back(sample);
    formats::sound::Program program;
    program.number = firstProgram + i;
    formats::sound::Split split;
    split.sample = static_cast<uint16_t>(i);
    program.splits.push_back(split);
    programs.push_back(program);
  }
  bank.header = formats::sound::BankHeader(programs, samples, vags, static_cast<uint32_t>(bank.data.size()));
  std::vector<formats::sound::Entry> table(static_cast<size_t>(entries));
  for (int k = 0; k < entries; ++k) table[k].program = static_cast<uint8_t>(firstProgram + k % tones);
  bank.table = formats::sound::SequenceTable(table);
  return bank;
}

}  // namespace

std::map<int, std::vector<uint8_t>> SampleSystemBankFiles() {
  // Eight tones of a tenth of a second at 22,050 a second: about 10 kB of the bank's area.
  Bank bank = ToneBank(8, SAMPLE_SYSTEM_SOUNDS, 22050, 0.1, 440.0);
  return {{169, std::move(bank.table)}, {170, std::move(bank.header)}, {171, std::move(bank.data)}};
}

std::vector<uint8_t> SampleMenuBankFile() {
  // The menu bank's area is 4 kB: three lower calls of a tenth of a second at 11,025 a second.
  const Bank bank = ToneBank(3, SAMPLE_MENU_SOUNDS, 11025, 0.1, 220.0);
  return formats::WritePackage({bank.table, bank.header, bank.data});
}

std::vector<uint8_t> SampleCharacterBankFile() {
  // Two short calls at 11,025 a second: about 2 kB.
  const Bank bank = ToneBank(2, SAMPLE_CHARACTER_SOUNDS, 11025, 0.08, 330.0);
  return formats::WritePackage({bank.table, bank.header, bank.data});
}

std::vector<uint8_t> SampleWeaponBankFile(int weaponFile) {
  // The player's bank merges the style's header with the weapons': each file's programs follow
  // the first two, numbered apart from every other weapon file's.
  constexpr int kProgramsEach = 2;
  const Bank bank = ToneBank(kProgramsEach, SAMPLE_CHARACTER_SOUNDS, 11025, 0.05, 440.0 + 20.0 * weaponFile,
                             kProgramsEach * (1 + weaponFile));
  return formats::WritePackage({bank.table, bank.header, bank.data});
}

std::vector<uint8_t> SampleStyleBankFile() {
  // The player's bank takes its table from the style's file: two calls, programs 0 and 1, before
  // the weapons' programs.
  const Bank bank = ToneBank(2, SAMPLE_CHARACTER_SOUNDS, 11025, 0.05, 392.0);
  return formats::WritePackage({bank.table, bank.header, bank.data});
}

std::vector<uint8_t> SampleEnemyBankFile() {
  const Bank bank = ToneBank(2, SAMPLE_ENEMY_SOUNDS, 11025, 0.08, 165.0);
  return formats::WritePackage({bank.table, bank.header, bank.data});
}

std::vector<uint8_t> SampleResultBankFile() {
  const Bank bank = ToneBank(3, SAMPLE_MENU_SOUNDS, 11025, 0.08, 262.0);
  return formats::WritePackage({bank.table, bank.header, bank.data});
}

}  // namespace sample
