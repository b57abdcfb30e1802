# Feature discovery and the persistent feature cache: vurov_discovery.

find_package(OpenSSL REQUIRED)

set(VUROV_DISCOVERY_SOURCES
  Source/HexText.cpp
  Source/FeatureCacheFileNames.cpp
  Source/FeatureCacheDocument.cpp
  Source/PrivateFile.cpp
  Source/FeatureCache.cpp
)

corv_library(vurov_discovery STATIC
  SOURCES ${VUROV_DISCOVERY_SOURCES}
  PUBLIC_LIBS vurov_runtime
  LIBS OpenSSL::Crypto)

corv_test(vurov_feature_cache_tests
  SOURCES
    tests/RuntimeTestSupport.cpp
    tests/FeatureCacheTest.cpp
  LIBS vurov_discovery
  TSAN)
