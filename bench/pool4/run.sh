#!/usr/bin/env bash
# Compares: eight 1080p clips to MP4 H.264 by the encoder pool with 4 encoders, against the
# ffmpeg CLI converting them four at a time, each process with the pool's share of the cores
# (bench/pool/run_pool.sh says more).
exec "$(dirname "$0")/../pool/run_pool.sh" 4 pool4
