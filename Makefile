# Two commands do everything on a fresh Debian machine:
#   make run    install what is missing, build, start Kesta
#   make test   install what is missing, build, run every test (the format and static checks, a
#               bounded fuzz run, then the plain and the sanitizer builds' suites)
.PHONY: run test deps build build-asan build-fuzz web lint test-plain test-asan fuzz-smoke bench demo package clean

deps:
	@bash scripts/deps.sh

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default

build-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan

build-fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz

# Kesta in the browser: build-web/ with index.html, kesta.js, kesta.wasm and the fonts.
# Serve it with `python3 -m http.server -d build-web 8000` and open http://127.0.0.1:8000/.
web: deps
	cmake --preset web >/dev/null
	cmake --build --preset web

# Without a display (no DISPLAY or WAYLAND_DISPLAY) there is nothing to show Kesta on: the
# desktop is replayed from the example script into a PNG instead.
run: build
	@if [ -x build/bin/kesta ] && [ -n "$${DISPLAY}$${WAYLAND_DISPLAY}" ]; then build/bin/kesta; \
	else echo "no display: replaying examples/demo.kesta instead"; $(MAKE) --no-print-directory demo; fi

# The desktop without a display: replays an example script and writes a PNG of the screen.
demo: build
	build/bin/kesta-replay --size 1024x768 --screen build/demo.png examples/demo.kesta > build/demo.jsonl
	@echo "wrote build/demo.png"

# The Debian package of the plain build: build/kesta_<version>_<arch>.deb (CPack, packaging/).
package: build
	cmake --build --preset default --target package

# The plain suite includes the browser group (tests/web), which runs on build-web.
test-plain: build web
	ctest --preset default

test-asan: build-asan
	ctest --preset asan

# Each fuzz target for a bounded time on its seeds and saved findings, about a minute in all.
fuzz-smoke: build-fuzz
	bash fuzz/smoke.sh

# The format and the static checks of the code (.clang-format, .clang-tidy) on the plain build.
lint: build
	bash scripts/lint.sh build

# The checks and the bounded fuzz run go first, so that the test runner's summary closes the output.
test: lint fuzz-smoke test-plain test-asan

# Speed of fills, block copies, repaints, drags and presents beside memset, memcpy and pixman,
# with a summary of each ratio against its goal; BM_PresentSDL starts an Xvfb when there is no display.
bench: build
	build/bin/kesta-bench

clean:
	rm -rf build build-asan build-fuzz build-web
