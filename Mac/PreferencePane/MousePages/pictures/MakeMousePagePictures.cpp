// corv-mouse-page-pictures: the mouse pages' pictures, layout records and gesture
// diagrams, drawn at build time from the page layouts.
//   corv-mouse-page-pictures --key-file <file> --resources <folder> --plain <folder>
// Every picture the page catalogue names and every diagram its UI properties name is
// written as PNG at 1x and 2x into the plain folder and enciphered (the resource key, 32
// hexadecimal digits in the key file) into the resources folder; each page nib's layout
// record, "<nib>.geometry.json", goes into the resources folder as it is.

#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/PreferencePane/MousePages/pictures/MousePageLayouts.h"
#include "Mac/PreferencePane/Resources/AssetGenerator/AssetWriter.h"

namespace {

using brivel::pictures::DevicePictureTemplate;
using namespace prefpane::mousepages;
using namespace prefpane::mousepages::pictures;

int usage() {
  std::fprintf(stderr, "usage: corv-mouse-page-pictures --key-file <file> --resources <folder> --plain <folder>\n");
  return 2;
}

int failure(const std::string& what) {
  std::fprintf(stderr, "corv-mouse-page-pictures: %s\n", what.c_str());
  return 1;
}

bool writeRecord(const std::filesystem::path& file, const prefpane::DevicePictureGeometry& record) {
  QFile out(QString::fromStdString(file.string()));
  return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(record.json()) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path keyFile, resources, plain;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) return usage();
    if (std::strcmp(argv[i], "--key-file") == 0) keyFile = argv[i + 1];
    else if (std::strcmp(argv[i], "--resources") == 0) resources = argv[i + 1];
    else if (std::strcmp(argv[i], "--plain") == 0) plain = argv[i + 1];
    else return usage();
  }
  if (keyFile.empty() || resources.empty() || plain.empty()) return usage();
  const auto key = corv::readResourceKeyFile(keyFile);
  if (!key) return failure(keyFile.string() + " does not hold a resource key (32 hexadecimal digits)");
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);

  brivel::assets::AssetWriter writer(*key, resources, plain);
  std::string error;
  for (const PictureToDraw& picture : picturesToDraw()) {
    const MousePageLayout* layout = layoutFor(*picture.page);
    if (!layout) return failure(picture.page->name + " has no layout");
    const QByteArray svg =
        picture.role == PictureRole::Top ? topViewTemplate(*picture.page, *layout) : sideViewTemplate(*layout);
    const auto drawn = DevicePictureTemplate::fromSvg(svg, &error);
    if (!drawn) return failure(picture.name + ": " + error);
    if (!writer.writeImage(drawn->recoloured(variantColours(picture.variant)).image(picture.name)))
      return failure(writer.error());
  }
  for (const auto& [name, indicators] : diagramsToDraw()) {
    const auto drawn = DevicePictureTemplate::fromSvg(diagramTemplate(indicators), &error);
    if (!drawn) return failure(name + ": " + error);
    if (!writer.writeImage(drawn->image(name))) return failure(writer.error());
  }
  std::set<std::string> nibs;
  for (const ResolvedMousePage& page : MousePageCatalogue::shared().pages()) {
    if (!nibs.insert(page.creation.nib).second) continue;  // the first page of a shared nib lays it out
    const auto record = layoutRecord(page, &error);
    if (!record) return failure(error);
    if (!writeRecord(resources / (page.creation.nib + "." + MousePageLayoutRecord::kExtension), *record))
      return failure("the layout record of " + page.creation.nib + " cannot be written into " + resources.string());
  }
  return 0;
}
