# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
WEB_BUILD ?= build-web
PORT ?= 8000

PREFIX ?= /usr/local

WINDOWS_BUILD ?= build-windows

.PHONY: deb deps configure build run test test-sanitize test-nogui bench fuzz web serve roundtrip roundtrip-expected layout layout-expected preview-screenshots corpus-sums install clean windows dist

# With what the web page's tests need (Emscripten, Chromium, Node.js), so that `make test` runs
# them too.
deps:
	@scripts/install-deps
	@scripts/install-deps web

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The desktop app (`quarlin` without arguments starts the same).
run: build
	$(BUILD)/quarlin-app

# With the Windows build's tools at hand, the tests include quarlin.exe's under Wine.
test: build
	@scripts/install-deps windows
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cd $(BUILD) && { ctest --output-on-failure -j $(JOBS); status=$$?; \
	  echo "the round trips' work folders hold $$(du -sh tests/roundtrip 2>/dev/null | cut -f1), $(BUILD)/ $$(du -sh . | cut -f1) in all"; \
	  exit $$status; }

# The tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	@cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARLIN_SANITIZE=address,undefined \
	  -DQUARLIN_BUILD_BENCH=OFF -DQUARLIN_WEB_TESTS=OFF >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	@cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# The core, the command line and their tests built as on a machine without Qt: the desktop app
# is left out, and nothing may look for Qt.
test-nogui: deps
	@cmake -S . -B build-nogui -G Ninja -DQUARLIN_GUI=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON \
	  -DQUARLIN_BUILD_BENCH=OFF -DQUARLIN_WEB_TESTS=OFF >/dev/null
	@cmake --build build-nogui -j $(JOBS)
	@cd build-nogui && ctest --output-on-failure -j $(JOBS) -E RoundTrip

bench: build
	$(BUILD)/bench/quarlin_bench --benchmark_repetitions=3
	$(BUILD)/bench/quarlin_conversion_bench
	$(BUILD)/bench/quarlin_whole_conversion_bench

# The fuzz targets of the form file readers, the conversion and the picture, with clang's
# libFuzzer, in a build folder of their own; each runs FUZZ_SECONDS.
fuzz:
	@scripts/install-deps fuzz
	@cmake -S fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The web page: the core compiled to WebAssembly with Emscripten and the page's files, in
# $(WEB_BUILD)/ ready to be served; tells the size of what the page downloads. `make serve`
# serves it on this machine alone.
web:
	@scripts/install-deps web
	@JOBS=$(JOBS) scripts/build-web $(WEB_BUILD)

serve: web
	@echo "Quarlin's page: http://127.0.0.1:$(PORT)/ (Ctrl-C stops it)"
	@cd $(WEB_BUILD) && python3 -m http.server $(PORT) --bind 127.0.0.1

# The round trip over the corpus of real form files, for both outputs of the converter (the
# default one and the one of --compilable): for each form, whether it converts, whether the
# generated procedure compiles with Free Pascal against the LCL, and whether it builds the same
# form as the LCL loads from the file; and whether the LCL has the form's classes and properties
# at all, by a probe that loads the original alone. Then the counts per reason for each output,
# how many of the forms the LCL loads each output gets the same, closing with "N passed, N
# failed" (passed: the compilable output the same). Regressions against tests/roundtrip/expected
# are told and fail it; roundtrip-expected records the verdicts of this run there instead, and
# those of our own forms in tests/roundtrip/forms/expected and tests/roundtrip/forms/apart/expected.
CORPUS ?= ../shared/corpus
ROUNDTRIP = tests/roundtrip/run-with-display $(BUILD)/tests/quarlin_roundtrip --quarlin $(BUILD)/quarlin \
  --peer tests/roundtrip/peer/roundtrip_peer.pas

roundtrip: build
	@$(ROUNDTRIP) --work $(BUILD)/roundtrip/report --expected tests/roundtrip/expected $(CORPUS)

roundtrip-expected: build
	@$(ROUNDTRIP) --work $(BUILD)/roundtrip/report --write-expected tests/roundtrip/expected $(CORPUS)
	@$(ROUNDTRIP) --work $(BUILD)/roundtrip/own --all-same --write-expected tests/roundtrip/forms/expected tests/roundtrip/forms
	@$(ROUNDTRIP) --work $(BUILD)/roundtrip/apart --write-expected tests/roundtrip/forms/apart/expected tests/roundtrip/forms/apart

# The layout of the form pictures against the LCL's over the corpus: each form the LCL shows,
# with how many of its controls' boxes agree with our layout's within 2 pixels, the differences,
# and the totals. A box that disagrees, or a form agreeing on fewer boxes than
# tests/preview/corpus-layout-expected records, fails it;
# layout-expected records this run's agreements there instead.
layout: build
	@$(ROUNDTRIP) --work $(BUILD)/roundtrip/layout-report --layout --expected tests/preview/corpus-layout-expected $(CORPUS)

layout-expected: build
	@$(ROUNDTRIP) --work $(BUILD)/roundtrip/layout-report --layout --write-expected tests/preview/corpus-layout-expected $(CORPUS)

# The README's pictures of three corpus forms: our SVG beside the LCL's own rendering.
preview-screenshots: build
	@scripts/install-deps preview
	@scripts/preview-screenshots $(BUILD) $(CORPUS)

# The sums of what the program makes of the shared corpus, recorded anew after an output was
# meant to change (tests/corpus/check-outputs compares them in `make test`).
corpus-sums: build
	@rm -rf $(BUILD)/corpus-sums && scripts/corpus-outputs $(BUILD)/quarlin $(CORPUS) $(BUILD)/corpus-sums
	@cd $(BUILD)/corpus-sums && sha256sum * >$(CURDIR)/tests/corpus/outputs.sha256
	@rm -rf $(BUILD)/corpus-sums

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# quarlin.exe, the command line for 64-bit Windows, cross-built with mingw-w64 and linked
# statically: it needs no DLL but Windows' own.
windows:
	@scripts/install-deps windows
	@cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DQUARLIN_GUI=OFF -DQUARLIN_BUILD_TESTS=OFF -DQUARLIN_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The Debian packages in dist/: quarlin (the desktop app and the command line) and quarlin-cli
# (the command line alone), for `apt install ./dist/quarlin_1.0.0_amd64.deb`.
deb: build
	@scripts/make-deb $(BUILD) dist

# The release archives in dist/: quarlin.exe for Windows in a zip, the Linux programs in a
# tarball and as Debian packages, with their SHA-256 sums in SHA256SUMS.
dist: build windows
	@scripts/make-dist $(BUILD) $(WINDOWS_BUILD) dist

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(WINDOWS_BUILD) dist
