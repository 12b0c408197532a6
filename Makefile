# The commands of the README. Each installs missing packages and builds what it needs.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 600
SOAK_FRAMES ?= 100000
# The labelled frames and photos that read rates are held to, where they are beside the checkout.
ACCEPTANCE ?= ../shared/acceptance
# ccache hashes paths relative to the checkout, so that another clone of the same code finds its objects cached.
export CCACHE_BASEDIR ?= $(CURDIR)
SOURCES = $(shell find app bench examples fuzz include src tests -name '*.cpp' -o -name '*.h')

# $(call build,PRESET,FOLDER[,TARGET])
build = cmake --preset $(1) >/dev/null && cmake --build $(2) -j $(JOBS) $(if $(3),--target $(3))
run_tests = ctest --test-dir $(1) -j $(JOBS) --output-on-failure --no-tests=error --timeout 600

.PHONY: all packages demo test test-asan test-tsan test-arm64 check-arm64-scans soak soak-tsan check-install check-acceptance conformance bench \
	fuzzers fuzz fuzz-replay format check-format tidy clean

all: packages
	$(call build,release,build)

packages:
	@tools/install_packages.sh packages.txt

demo: packages
	$(call build,release,build,zentrova)
	build/zentrova scan --set formatting=1 samples/*.jpg

test: all
	$(call run_tests,build)

# Without the folder the rates are not checked, which is an error only when a folder was named.
check-acceptance: all
	@if [ -d "$(ACCEPTANCE)" ]; then tools/check_acceptance.py "$(ACCEPTANCE)"; \
	else echo "no $(ACCEPTANCE): read rates not checked; ACCEPTANCE=FOLDER names a folder that holds scenes.py," \
		"score.py and photos/manifest.jsonl"; \
		[ "$(origin ACCEPTANCE)" = file ]; fi

# Every cell of the conformance sweep, with its table of reads; the tests run a fixed subset of it.
conformance: all
	build/tests/conformance

test-asan test-tsan: test-%: packages
	$(call build,$*,build-$*)
	$(call run_tests,build-$*)

# The imaging library and its tests built for arm64, and run under qemu-user.
test-arm64:
	tools/arm64.sh $(JOBS)

# The sample program built for arm64 and run under qemu-user on some frames of every acceptance group, which must read
# as on the host. The frames are those that check-acceptance draws, or SCENES.
SCENES ?= build/acceptance-scenes
check-arm64-scans: all
	tools/arm64_root.sh
	$(call build,arm64-sdk,build-arm64-sdk,zentrova)
	@if [ ! -f "$(SCENES)/manifest.jsonl" ] && [ ! -d "$(ACCEPTANCE)" ]; then \
		echo "no $(SCENES): arm64 scans not checked"; \
	else [ -f "$(SCENES)/manifest.jsonl" ] || /usr/bin/python3 "$(ACCEPTANCE)/scenes.py" "$(SCENES)" >/dev/null; \
		tools/arm64_scans.py "$(SCENES)" --jobs $(JOBS); fi

# The soak test at its full length, which the tests run short.
soak: all
	ZENTROVA_SOAK_FRAMES=$(SOAK_FRAMES) build/tests/api_tests --gtest_filter='Soak.*'

soak-tsan: packages
	$(call build,tsan,build-tsan,api_tests)
	TSAN_OPTIONS=suppressions=$(CURDIR)/cmake/tsan-suppressions.txt ZENTROVA_SOAK_FRAMES=$(SOAK_FRAMES) \
		build-tsan/tests/api_tests --gtest_filter='Soak.*'

# Installs the build elsewhere and builds and runs the README's examples against it.
check-install: all
	tools/check_install.sh build

bench: all
	build/bench/zentrova_bench

fuzzers: packages
	$(call build,fuzz,build-fuzz,fuzzers)

fuzz: fuzzers
	tools/fuzz.sh $(FUZZ_SECONDS) $(JOBS)

fuzz-replay: fuzzers
	tools/fuzz.sh 0 $(JOBS)

format: packages
	@clang-format -i $(SOURCES)

check-format: packages
	@clang-format --dry-run --Werror $(SOURCES)

# Fails on any finding. Its counts of suppressed warnings go to /dev/null, the findings to standard output.
tidy: all
	@find app src tests -name '*.cpp' | xargs -P $(JOBS) -n 4 clang-tidy -p build --quiet 2>/dev/null || \
		{ echo "clang-tidy has findings"; exit 1; }

clean:
	rm -rf build build-*
