# The feature classes of the keyboard's per-host platforms: vurov_features_b, on the same
# frame as vurov_features.

corv_library(vurov_features_b STATIC
  SOURCES
    Source/Feature4531MultiPlatform.cpp
  PUBLIC_LIBS vurov_discovery)
