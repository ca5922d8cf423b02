# The two commands of the README: `make run` and `make test`. Everything else is a helper.
BUILD ?= build
TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
# make install: where the programs go (PREFIX), and a staging root in front of it (DESTDIR).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps build run test bench test-sanitize test-nfs fuzz tidy format format-check clean install uninstall deb

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)

run: build
	@scripts/demo.sh $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Address and undefined-behaviour sanitizers, in a build folder of their own.
test-sanitize:
	@$(MAKE) --no-print-directory test BUILD=build-sanitize TYPE=Debug \
	  CMAKE_FLAGS="$(CMAKE_FLAGS) -DTORVIK_SANITIZE=ON"

# Two machines sharing a board over NFS or SMB, each QEMU machine under software emulation:
# minutes, so neither part of `make test` nor of CI. NFS_SECONDS of work in each round; the
# rounds in NFS_ROUNDS; NFS_MIRROR and NFS_SUITE for the guests' Debian (scripts/nfs/README.md).
NFS_SECONDS ?= 60
test-nfs: build
	@scripts/install-deps.sh nfs
	@NFS_SECONDS=$(NFS_SECONDS) NFS_ROUNDS="$(NFS_ROUNDS)" NFS_MIRROR="$(NFS_MIRROR)" \
	  NFS_SUITE="$(NFS_SUITE)" NFS_ACCEL="$(NFS_ACCEL)" NFS_TRACE="$(NFS_TRACE)" scripts/nfs/test-nfs.sh $(BUILD)/bin

bench:
	@$(MAKE) --no-print-directory build BUILD=build-bench TYPE=Release \
	  CMAKE_FLAGS="$(CMAKE_FLAGS) -DTORVIK_BENCH=ON -DTORVIK_TESTS=OFF"
	@scripts/bench.sh build-bench

# flagmgr and flagdoor to PREFIX/bin, doscmd and pkzip to PREFIX/libexec/torvik, the man pages
# and the README, from what `make` built: install brings that build up to date as the user it
# belongs to, so `sudo make install` leaves no file of root's in the tree, and builds nothing
# from scratch. uninstall takes away what install put down.
install:
	@scripts/install.sh install "$(BUILD)" "$(PREFIX)" "$(DESTDIR)"

uninstall:
	@scripts/install.sh uninstall "$(PREFIX)" "$(DESTDIR)"

# The Debian package of the same, under /usr, in build-deb/, with its debug symbols in a
# package of their own, both checked by lintian (any error, warning or note not overridden with
# its reason in packaging/lintian-overrides fails it). The debug information names the sources by
# their path in this tree (manager/main.cpp), wherever the tree stands.
DEB_PREFIX_MAPS = -ffile-prefix-map=$(CURDIR)/= -ffile-prefix-map=$(CURDIR)/build-deb=
deb:
	@$(MAKE) --no-print-directory build BUILD=build-deb PREFIX=/usr \
	  CMAKE_FLAGS="-DTORVIK_TESTS=OFF -DTORVIK_README_NAME=README.md.gz \
	  '-DCMAKE_CXX_FLAGS=$(DEB_PREFIX_MAPS)' $(CMAKE_FLAGS)"
	@scripts/make-deb.sh build-deb build-deb/ >build-deb/packages
	@cat build-deb/packages
	@scripts/install-deps.sh deb
	@lintian --info --fail-on error,warning,info $$(cat build-deb/packages)

# libFuzzer harnesses, built with clang in a folder of their own; each runs FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps.sh fuzz
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DTORVIK_FUZZ=ON -DTORVIK_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-fuzz
	@scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

# clang-tidy by .clang-tidy over every source of the normal build's configuration, the benches
# included, in a folder of its own that is only configured, never built.
tidy:
	@scripts/install-deps.sh tidy
	@cmake -S . -B build-tidy -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) -DTORVIK_BENCH=ON \
	  $(CMAKE_FLAGS) >/dev/null
	@scripts/tidy.sh build-tidy $(JOBS)

format:
	@scripts/install-deps.sh format
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

# Every tracked source as .clang-format lays it out: each one that is not is named, with
# status 1 (make format lays them out).
format-check:
	@scripts/install-deps.sh format
	@clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-sanitize build-bench build-deb build-fuzz build-tidy build-nfs
