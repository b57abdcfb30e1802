// corv-keyboard-pictures: the pictures of the keyboard, touchpad and touch-mouse pages,
// drawn by the picture script from the form templates of their page behaviours:
//   corv-keyboard-pictures --templates <folder> --plain <folder> --key-file <file> --resources <folder>
// Every main and selector picture the page catalogue names is drawn once, from its form,
// recoloured for the first variant that names it and labelled with the product id of its
// row, a main picture no wider than the room its page leaves it (so that it sits in the
// page's middle), a selector picture of its own at the selector's size: <name>.png and
// <name>@2x.png into the plain folder, their enciphered twins into the resources folder,
// and the picture's geometry record, <name>.geometry.json, into both (the pages lay their
// keys out from it).

#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageCatalogue.h"
#include "Mac/PreferencePane/Resources/AssetGenerator/AssetWriter.h"
#include "Mac/PreferencePane/Resources/PictureScript/DevicePictureTemplate.h"

namespace {

namespace fs = std::filesystem;
using brivel::pictures::DevicePictureTemplate;
using prefpane::keyboardpages::PageBehaviour;

// The form template of a page behaviour.
const char* formOf(PageBehaviour behaviour) {
  switch (behaviour) {
    case PageBehaviour::Dial: return "dial-keyboard.svg";
    case PageBehaviour::Touchpad: return "touchpad.svg";
    case PageBehaviour::TouchMouse: return "touch-mouse.svg";
    default: return "keyboard.svg";
  }
}

// A selector picture of its own is drawn as wide as the tiles show the keyboards' main
// pictures (0.38 to 0.5 of the 760-point form): its tile scales it as it scales theirs.
constexpr int kSelectorPictureWidth = 350;

// The case and key colours of a colour variant (its number below 128, in turns of six);
// the first is the templates' own.
struct Finish {
  const char* caseColour;
  const char* keyColour;
};
constexpr Finish kFinishes[] = {{"#3C3F41", "#E0E0E0"}, {"#F4F4F4", "#3C3F41"}, {"#E8C4C0", "#FFFFFF"},
                                {"#2F4A6D", "#D8E2F0"}, {"#4B5E4A", "#E6EDE4"}, {"#6C5A7D", "#EEE8F3"}};

// The templates' colour of the model's label, which reads on their dark case.
const QColor kLabelColour("#01EAD1");

double luminance(const QColor& c) {
  const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}
double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The label's colour on a case: the templates' cyan where it reads there (4.5:1), else the
// dark grey or the white, whichever reads better (on a light case the cyan all but vanishes).
QColor labelColourOn(const QColor& caseColour) {
  if (contrast(kLabelColour, caseColour) >= 4.5) return kLabelColour;
  const QColor dark("#222425"), light("#FFFFFF");
  return contrast(dark, caseColour) >= contrast(light, caseColour) ? dark : light;
}

DevicePictureTemplate::Recolouring recolouringFor(std::uint32_t variant) {
  const Finish& finish = kFinishes[(variant & 0x7F) % std::size(kFinishes)];
  const Finish& own = kFinishes[0];
  if (&finish == &own) return {};
  DevicePictureTemplate::Recolouring recolouring{{QColor(own.caseColour), QColor(finish.caseColour)},
                                                 {QColor(own.keyColour), QColor(finish.keyColour)}};
  if (const QColor label = labelColourOn(QColor(finish.caseColour)); label != kLabelColour)
    recolouring.emplace_back(kLabelColour, label);
  return recolouring;
}

int fail(const std::string& why) {
  std::fprintf(stderr, "corv-keyboard-pictures: %s\n", why.c_str());
  return 1;
}

bool writeText(const fs::path& file, const QByteArray& text) {
  QFile out(QString::fromStdString(file.string()));
  return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  fs::path templates, plain, keyFile, resources;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--templates") templates = argv[i + 1];
    else if (option == "--plain") plain = argv[i + 1];
    else if (option == "--key-file") keyFile = argv[i + 1];
    else if (option == "--resources") resources = argv[i + 1];
    else return fail("unknown option " + option);
  }
  if (templates.empty() || plain.empty() || keyFile.empty() || resources.empty())
    return fail("usage: --templates <folder> --plain <folder> --key-file <file> --resources <folder>");
  const auto key = corv::readResourceKeyFile(keyFile);
  if (!key) return fail(keyFile.string() + " does not hold a resource key");

  // Qt draws text (the label) only with an application; no display is needed.
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);

  std::map<std::string, DevicePictureTemplate> forms;
  for (const char* form : {"keyboard.svg", "dial-keyboard.svg", "touchpad.svg", "touch-mouse.svg"}) {
    QFile in(QString::fromStdString((templates / form).string()));
    if (!in.open(QIODevice::ReadOnly)) return fail((templates / form).string() + " cannot be read");
    std::string error;
    auto read = DevicePictureTemplate::fromSvg(in.readAll(), &error);
    if (!read) return fail(std::string(form) + ": " + error);
    forms.emplace(form, *read);
  }
  fs::create_directories(plain);
  fs::create_directories(resources);
  brivel::assets::AssetWriter writer(*key, resources, plain);
  std::set<std::string> drawn;
  for (const auto& row : prefpane::keyboardpages::keyboardPageCatalogue()) {
    char label[16];
    std::snprintf(label, sizeof label, "0x%X", row.registeredPid);
    for (const auto& picture : row.pictures)
      for (const auto& [name, width] : {std::pair{picture.main, prefpane::keyboardpages::pictureRoomOf(row)},
                                        std::pair{picture.selector, kSelectorPictureWidth}}) {
        if (!name || !drawn.insert(name).second) continue;
        std::string error;
        const auto form = forms.at(formOf(row.behaviour))
                              .recoloured(recolouringFor(picture.variant))
                              .labelled(label)
                              .noWiderThan(width, &error);
        if (!form) return fail(std::string(name) + ": " + error);
        const auto geometry = form->geometry(&error);
        if (!geometry) return fail(std::string(name) + ": " + error);
        if (!writer.writeImage(form->image(name))) return fail(writer.error());
        for (const fs::path& folder : {plain, resources})
          if (!writeText(folder / (std::string(name) + ".geometry.json"), geometry->json()))
            return fail("the geometry record of " + std::string(name) + " cannot be written into " + folder.string());
      }
  }
  return 0;
}
