# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
BENCH_BUILD ?= build-bench
WEB_BUILD ?= build-web
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
ifdef CI
CMAKE_FLAGS += -DVELMORA_WERROR=ON
endif
JOBS ?= $(shell nproc)

# Quiet builds: no "Entering/Leaving directory" lines from nested makes.
MAKEFLAGS += --no-print-directory

# configure BUILD-DIR, FLAGS: runs CMake when the folder is new or the flags
# changed (cmake --build itself runs it again when a CMakeLists.txt
# changes). A new folder is built with Ninja, which checks an up-to-date
# tree in milliseconds; an existing one keeps its generator.
define configure
@mkdir -p $(1); echo '$(2)' | cmp -s - $(1)/make-flags || { \
	    echo "cmake -S . -B $(1) $(2)"; \
	    cmake -S . -B $(1) $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja) $(2) && echo '$(2)' >$(1)/make-flags; }
endef

# ctest BUILD-DIR: every test of that build, and none skipped. A test whose
# tool is missing is skipped (cmake/testtools.cmake); make test has
# installed every tool, so a test that did not run means one went missing.
define ctest_all
ctest --test-dir $(1) --output-on-failure -j $(JOBS) --output-log $(1)/ctest.log
@! grep -q '^The following tests did not run:' $(1)/ctest.log || { \
	    echo "make test runs every test, but those listed above did not run: ctest --test-dir $(1) -V -R NAME says why" >&2; exit 1; }
endef

.PHONY: all deps program build run test package bench clean screenshot web serve

all: build

deps:
	@scripts/install-deps

# The program alone, for make run; build is everything, tests included.
program: deps
	$(call configure,$(BUILD),$(CMAKE_FLAGS))
	cmake --build $(BUILD) --target velmora -j $(JOBS)

build: deps
	$(call configure,$(BUILD),$(CMAKE_FLAGS))
	cmake --build $(BUILD) -j $(JOBS)

run: program
	$(BUILD)/velmora

# The browser edition: $(WEB_BUILD)/site/ and the single file
# $(WEB_BUILD)/velmora.html. emcmake's own test runner passes node a flag
# node 20 rejects, hence ours. A new folder is built with Ninja, as by the
# preset web (CMakePresets.json), which builds the same files.
web: deps
	@[ -f $(WEB_BUILD)/CMakeCache.txt ] || { set -x; emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		"-DCMAKE_CROSSCOMPILING_EMULATOR=$$(command -v node);--no-experimental-fetch"; }
	cmake --build $(WEB_BUILD) -j $(JOBS)

# A quick look at the site: http://127.0.0.1:8000/ (PORT=... for another port).
PORT ?= 8000
serve: web
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB_BUILD)/site $(PORT)

# Every test, then every test again built with AddressSanitizer and
# UndefinedBehaviorSanitizer: any report fails the run.
test: build web
	$(call ctest_all,$(BUILD))
	$(call configure,$(SANITIZE_BUILD),$(CMAKE_FLAGS) -DVELMORA_SANITIZE=ON)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(call ctest_all,$(SANITIZE_BUILD))

# Benchmarks, kept out of `make test`: a release build of their own.
bench: web
	@scripts/install-deps --bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	bench/run $(BENCH_BUILD)
	bench/web/run.py $(WEB_BUILD)

package: build
	cd $(BUILD) && cpack -G DEB

screenshot: build
	scripts/screenshot $(BUILD)/velmora docs/screenshot.png

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(BENCH_BUILD) $(WEB_BUILD)
