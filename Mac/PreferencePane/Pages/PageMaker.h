#pragma once
// What makes the page of a page class: from the page's nib, the model id and model of the
// device shown, the class itself (whose row the page reads) and the window's editor services (its agent link among them). A room of pages gives each
// of its classes the maker of its page, so that the class, which the pages know, never
// names them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Mac/PreferencePane/Pages/ControllerClass.h"

namespace prefpane {

template <class PageClass>
using PageMaker = std::function<std::unique_ptr<DeviceViewController>(
    const std::string& nibName, std::uint32_t modelId, std::shared_ptr<PrefDeviceModel> model,
    const PageClass& pageClass, const EditorServices& services)>;

// The maker of a page of type Page, made from what a maker is given.
template <class Page, class PageClass>
PageMaker<PageClass> makerOfPage() {
  return [](const std::string& nibName, std::uint32_t modelId, std::shared_ptr<PrefDeviceModel> model,
            const PageClass& pageClass, const EditorServices& services) -> std::unique_ptr<DeviceViewController> {
    return std::make_unique<Page>(nibName, modelId, std::move(model), pageClass, services);
  };
}

}  // namespace prefpane
