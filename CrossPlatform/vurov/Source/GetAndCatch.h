#pragma once
// The blocking form of an asynchronous operation: waits for the future, returns its value,
// and on a library failure leaves it in the calling thread's last error and returns a
// default value.

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {

template <class T>
T get_and_catch(future_base<T> f) {
  clear_last_error();
  try {
    if constexpr (std::is_void_v<T>) {
      f.get();
      return;
    } else {
      return f.get();
    }
  } catch (const executor_error& error) {
    VurovException::extract(error);
  } catch (const VurovException& error) {
    error.extract();
  }
  if constexpr (!std::is_void_v<T>) return T{};
}

}  // namespace vurov
