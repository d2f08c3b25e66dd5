#!/usr/bin/env bash
# Builds a static libsndfile from Debian's source package of the installed version, compiled
# with clang and instrumented for the fuzzer, so that the fuzzer sees (and the sanitizers
# watch) the library's own parsing of untrusted bytes. No codec libraries: FLAC, Ogg, Vorbis,
# Opus and MPEG are off, since the player decodes none of them.
#
#   fuzz/build_sndfile.sh BUILD [fuzz|coverage]
#
# fuzz (the default): the fuzzer's coverage, AddressSanitizer and UndefinedBehaviorSanitizer.
# coverage: clang's source coverage, to count the lines a corpus reaches.
# The library lands in BUILD/sndfile/VARIANT (lib/libsndfile.a, include/), which the script
# prints. The source is fetched with apt through a source list of the script's own, with apt's
# lists and cache in BUILD/sndfile/apt, so the system's apt state is left as it is. A second run
# with the same version and flags does nothing.
set -euo pipefail

build=$(mkdir -p "$1" && cd "$1" && pwd)
variant=${2:-fuzz}
case $variant in
fuzz) flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=alignment -fno-sanitize-recover=all" ;;
coverage) flags="-fprofile-instr-generate -fcoverage-mapping" ;;
*)
    echo "unknown variant $variant (fuzz or coverage)" >&2
    exit 2
    ;;
esac
flags="-g -O1 -fno-omit-frame-pointer -fPIC $flags"

version=$(dpkg-query -W -f='${source:Version}' libsndfile1)
top=$build/sndfile
prefix=$top/$variant
stamp="$version $flags"
if [ -f "$prefix/lib/libsndfile.a" ] && [ "$(cat "$prefix/stamp" 2>/dev/null)" = "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

# The source, once per version, from the suites the machine installs its packages from.
source=$top/src/libsndfile-$version
if [ ! -f "$source/CMakeLists.txt" ]; then
    apt=$top/apt
    rm -rf "$apt" "$top/src"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$top/src"
    # Every enabled "deb" source of the machine again as "deb-src": one-line lists and deb822
    # stanzas alike.
    {
        for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$file" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file"
        done
        for file in /etc/apt/sources.list.d/*.sources; do
            [ -f "$file" ] || continue
            awk 'BEGIN { RS = ""; FS = "\n" }
                 {
                     enabled = 1; deb = 0; out = ""
                     for (i = 1; i <= NF; i++) {
                         if ($i ~ /^#/) continue
                         if ($i ~ /^Enabled:[[:space:]]*no/) enabled = 0
                         if ($i ~ /^Types:/) { deb = $i ~ /[[:space:]]deb([[:space:]]|$)/; $i = "Types: deb-src" }
                         out = out $i "\n"
                     }
                     if (enabled && deb) printf "%s\n", out
                 }' "$file" >"$apt/parts/$(basename "$file")"
        done
    } >"$apt/sources.list"
    options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/parts"
        -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
        -o APT::Sandbox::User="$(id -un)" -o Acquire::Languages=none -q)
    apt-get "${options[@]}" update >"$apt/update.log"
    # A mirror keeps only the newest version of each suite: when the installed one has gone
    # from it, the newest stands in.
    (cd "$top/src" && apt-get "${options[@]}" source --download-only "libsndfile=$version" \
        >"$apt/source.log" 2>&1) || {
        echo "libsndfile $version is not on the mirror; building its newest source" >&2
        (cd "$top/src" && apt-get "${options[@]}" source --download-only libsndfile >"$apt/source.log")
    }
    # apt checked the files against the signed index; dpkg-source applies Debian's patches.
    dpkg-source --no-check -x "$top/src"/libsndfile_*.dsc "$source" >"$apt/unpack.log"
fi

work=$top/build-$variant
rm -rf "$work" "$prefix"
# The configure checks run programs; a coverage build's would leave profiles about.
export LLVM_PROFILE_FILE=$work/profiles/%p.profraw
CC=clang CFLAGS="$flags" cmake -S "$source" -B "$work" -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF \
    -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF \
    -DENABLE_PACKAGE_CONFIG=OFF -DINSTALL_PKGCONFIG_MODULE=OFF -DINSTALL_MANPAGES=OFF \
    >"$work.log" 2>&1 || {
    cat "$work.log" >&2
    exit 1
}
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake --build "$work" -j "$jobs" >>"$work.log" 2>&1 && cmake --install "$work" >>"$work.log" 2>&1 || {
    tail -50 "$work.log" >&2
    exit 1
}
echo "$stamp" >"$prefix/stamp"
echo "$prefix"
