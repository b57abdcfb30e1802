// corv-device-pictures: the picture script. Draws a device picture from its SVG template:
//   corv-device-pictures --template <svg> --name <name> --plain <folder>
//                        [--label <text>] [--variant <suffix>=#from:#to[,#from:#to]...]...
//                        [--key-file <file> --resources <folder>]
// writes <name>.png and <name>@2x.png, and for each variant <name>-<suffix>.png and
// <name>-<suffix>@2x.png recoloured, into the plain folder; with a key file (the resource
// key, 32 hexadecimal digits) also their enciphered twins (XX_<name>.gnpx, ...) into the
// resources folder; and the picture's geometry record, <name>.geometry.json, beside the
// plain pictures.

#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/PreferencePane/Resources/AssetGenerator/AssetWriter.h"
#include "Mac/PreferencePane/Resources/PictureScript/DevicePictureTemplate.h"

namespace {

using brivel::pictures::DevicePictureTemplate;

// Exit status 2 marks a wrong command line; failures in the work itself end with 1.
int usage(const char* why) {
  std::fprintf(stderr,
               "corv-device-pictures: %s\n"
               "usage: corv-device-pictures --template <svg> --name <name> --plain <folder> [--label <text>]\n"
               "                            [--variant <suffix>=#from:#to[,#from:#to]...]...\n"
               "                            [--key-file <file> --resources <folder>]\n",
               why);
  return 2;
}

// The name becomes part of a file name in the output folder, so a slash, which would lead into
// another folder, is refused along with the empty and the dot names.
bool plainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path templateFile, plain, keyFile, resources;
  std::string name, label;
  std::vector<std::pair<std::string, DevicePictureTemplate::Recolouring>> variants;
  bool labelled = false;
  // Options are read strictly in pairs, so a value is taken as it stands even when it begins with
  // dashes. A repeated option overrides the earlier one, except --variant, which adds another
  // variant.
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) return usage("an option without its value");
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--template") {
      templateFile = value;
    } else if (option == "--name") {
      name = value;
    } else if (option == "--plain") {
      plain = value;
    } else if (option == "--label") {
      label = value;
      // Kept apart from the text, so that an empty label still replaces the placeholder.
      labelled = true;
    } else if (option == "--key-file") {
      keyFile = value;
    } else if (option == "--resources") {
      resources = value;
    } else if (option == "--variant") {
      const auto equals = value.find('=');
      // Splits at the first '=': "dark=#ffffff:#000000" gives the suffix "dark" and one pair. The
      // npos test must come first, since npos + 1 wraps to 0 and the whole value would be parsed
      // as colours.
      const auto recolouring =
          equals == std::string::npos ? std::nullopt : brivel::pictures::parseRecolouring(value.substr(equals + 1));
      if (!recolouring || !plainName(value.substr(0, equals))) return usage("a variant is <suffix>=#from:#to,...");
      variants.emplace_back(value.substr(0, equals), *recolouring);
    } else {
      return usage("unknown option");
    }
  }
  if (templateFile.empty() || plain.empty() || !plainName(name)) return usage("no template, name or plain folder");
  // Equal emptiness means both were given or neither was; one alone is refused.
  if (keyFile.empty() != resources.empty()) return usage("enciphered twins need both the key file and the resources folder");

  // Qt draws text (the label) only with an application; no display is needed.
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The platform is chosen while the application is built, so the variable has to be set before
  // this line. A value already in the environment is kept.
  QGuiApplication application(argc, argv);

  QFile in(QString::fromStdString(templateFile.string()));
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "corv-device-pictures: %s cannot be read\n", templateFile.c_str());
    return 1;
  }
  std::string error;
  auto base = DevicePictureTemplate::fromSvg(in.readAll(), &error);
  if (!base) {
    std::fprintf(stderr, "corv-device-pictures: %s: %s\n", templateFile.c_str(), error.c_str());
    return 1;
  }
  // The label goes in ahead of the geometry and the variants, so that hotspots are measured with
  // the final text in place and each variant carries it.
  if (labelled) base = base->labelled(QString::fromStdString(label));
  // One record serves the base and its variants, since recolouring only swaps colour values.
  // Working it out before the writer starts means that a bad hotspot id ends the run with no
  // picture written.
  const auto geometry = base->geometry(&error);
  if (!geometry) {
    std::fprintf(stderr, "corv-device-pictures: %s: %s\n", templateFile.c_str(), error.c_str());
    return 1;
  }

  // Stays empty without a key file, and resources is then empty too, by the check on the options
  // above.
  corv::Bytes key;
  if (!keyFile.empty()) {
    const auto read = corv::readResourceKeyFile(keyFile);
    if (!read) {
      std::fprintf(stderr, "corv-device-pictures: %s does not hold a resource key (32 hexadecimal digits)\n",
                   keyFile.c_str());
      return 1;
    }
    key = *read;
  }
  brivel::assets::AssetWriter writer(key, resources, plain);
  std::vector<std::pair<std::string, DevicePictureTemplate>> pictures{{name, *base}};
  // Each variant starts from the base, not from the variant before it, so their order does not
  // affect the colours. The name "pad" with the suffix "dark" makes "pad-dark".
  for (const auto& [suffix, recolouring] : variants) pictures.emplace_back(name + "-" + suffix, base->recoloured(recolouring));
  // The first picture that fails ends the run: those after it and the geometry record are not
  // written.
  for (const auto& [pictureName, picture] : pictures)
    if (!writer.writeImage(picture.image(pictureName))) {
      std::fprintf(stderr, "corv-device-pictures: %s\n", writer.error().c_str());
      return 1;
    }
  QFile record(QString::fromStdString((plain / (name + ".geometry.json")).string()));
  // Truncate empties a record left by an earlier run, so a shorter new one has no old text behind
  // it.
  if (!record.open(QIODevice::WriteOnly | QIODevice::Truncate) || record.write(geometry->json()) < 0) {
    std::fprintf(stderr, "corv-device-pictures: the geometry record cannot be written into %s\n", plain.c_str());
    return 1;
  }
  return 0;
}
