# Sourced by scripts/test, scripts/run and scripts/run-window: the compiler cache's settings
# and the configuration of each build tree, kept in one place so that every script
# configures a tree the same way (a tree configured with other flags by the next script
# would be built again from the start).

# corv_cache_env ROOT: the compiler cache for a clone at ROOT.
corv_cache_env() {
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/corvane-ccache}
  export CCACHE_BASEDIR="$1"
  # Objects are shared between clones at other paths (CI builds a fresh clone).
  export CCACHE_NOHASHDIR=1
  # The objects of all four trees take about 8 GB: room for two versions of them, so that a
  # second run compiles only what changed.
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-16G}
}

# corv_configure ROOT TREE [FOLDER]: configures the tree (normal, asan, tsan or fuzz) in
# FOLDER (default ROOT/build/TREE).
corv_configure() {
  local root=$1 tree=$2 dir=${3:-$1/build/$2} args=()
  case $tree in
    normal)
      args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
            -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG") ;;
    asan) args=(-DCMAKE_BUILD_TYPE=Debug -DCORV_SANITIZE=address -DCORV_BUILD_BENCH=OFF) ;;
    tsan) args=(-DCMAKE_BUILD_TYPE=Debug -DCORV_SANITIZE=thread -DCORV_BUILD_BENCH=OFF) ;;
    fuzz)
      args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORV_FUZZ=ON -DCORV_BUILD_TESTS=OFF -DCORV_BUILD_BENCH=OFF
            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
    *) echo "unknown build tree $tree" >&2; return 2 ;;
  esac
  # In CI a warning in product code fails the build; elsewhere it is shown only. Given on
  # every configure, so that a tree configured once in CI does not keep it.
  if [ "${CI:-}" = true ]; then args+=(-DCORV_WERROR=ON); else args+=(-DCORV_WERROR=OFF); fi
  # Asks CMake for its record of every target (links, dependencies, sources), which the
  # layer checks read beside the compiler's records of the headers each object read.
  mkdir -p "$dir/.cmake/api/v1/query" && : >"$dir/.cmake/api/v1/query/codemodel-v2"
  cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
}
