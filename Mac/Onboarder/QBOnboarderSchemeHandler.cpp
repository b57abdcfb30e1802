#include "Mac/Onboarder/QBOnboarderSchemeHandler.h"

#include <QBuffer>
#include <QUuid>
#include <QWebEngineUrlRequestJob>

#include "Mac/PaneLog/PaneLog.h"

namespace onboarder {

namespace {
constexpr const char* kTag = "Untagged";
}

QBOnboarderSchemeHandler::QBOnboarderSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

QUrl QBOnboarderSchemeHandler::servePackage(std::shared_ptr<const OnboarderPackageFiles> files) {
  QString token = "pkg" + QUuid::createUuid().toString(QUuid::Id128);
  packages_[token] = std::move(files);
  QUrl root;
  root.setScheme(kScheme);
  root.setHost(token);
  root.setPath("/");
  return root;
}

std::shared_ptr<const OnboarderPackageFiles> QBOnboarderSchemeHandler::packageFor(const QUrl& url) const {
  if (url.scheme() != kScheme) return nullptr;
  auto found = packages_.find(url.host());
  return found == packages_.end() ? nullptr : found->second;
}

void QBOnboarderSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  prefpane::paneLog(kTag, 4, "-- package request: %s", url.toString().toUtf8().constData());
  auto files = packageFor(url);
  if (!files || job->requestMethod() != "GET") {
    ++refused_;
    job->fail(QWebEngineUrlRequestJob::UrlInvalid);
    return;
  }
  OnboarderPackageFiles::Failure failure;
  const std::string path = url.path(QUrl::FullyDecoded).toStdString();
  auto file = files->read(path, &failure);
  if (!file) {
    if (failure == OnboarderPackageFiles::Failure::Refused) {
      ++refused_;
      prefpane::paneLog(kTag, 0, "-- refused a package request outside its folder: %s", path.c_str());
      job->fail(QWebEngineUrlRequestJob::RequestDenied);
    } else {
      prefpane::paneLog(kTag, 3, "-- no such package file: %s", path.c_str());
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
    return;
  }
  ++served_;
  if (file->fromTwin) ++twinsServed_;
  auto* buffer = new QBuffer(job);
  buffer->setData(QByteArray(reinterpret_cast<const char*>(file->bytes.data()), qsizetype(file->bytes.size())));
  buffer->open(QIODevice::ReadOnly);
  job->reply(QByteArray::fromStdString(mimeTypeForFileName(path)), buffer);
}

}  // namespace onboarder
