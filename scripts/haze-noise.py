#!/usr/bin/env python3
# Makes rows 1 to 31 of the heat-haze noise field (high/screen/CScrEfcMgrHazeNoise.cpp) from a fixed
# seed: periodic waves blended into the given row 0, scaled into 68..193, the whole field
# averaging 128. Prints the table; run once, the result is compiled in.
import math, random
ROW0=[136,134,130,109,117,101,104,107,128,143,141,159,173,150,149,151,142,151,148,165,168,150,140,141,114,106,99,109,104,123,135,132]
N=32
rng=random.Random(1907)
waves=[]
for _ in range(14):
    fx=rng.randint(-3,3); fy=rng.randint(1,3)*rng.choice([-1,1])
    amp=rng.uniform(6,16); ph=rng.uniform(0,2*math.pi)
    waves.append((fx,fy,amp,ph))
F=[[128+sum(a*math.sin(2*math.pi*(fx*c+fy*r)/N+p) for fx,fy,a,p in waves) for c in range(N)] for r in range(N)]
R=6.0
def w(r):
    d=min(r,N-r)
    return math.cos(math.pi*d/(2*R))**2 if d<R else 0.0
G=[[F[r][c]+(ROW0[c]-F[0][c])*w(r) for c in range(N)] for r in range(N)]
# rows 1..31: scale the deviation so the range fits 68..193, then make the whole field average 128
dev=max(abs(G[r][c]-128) for r in range(1,N) for c in range(N))
s=min(1.0,60.0/dev)
for r in range(1,N):
    k=s+(1-s)*w(r)
    G[r]=[128+(v-128)*k for v in G[r]]
tab=[ROW0]+[[int(round(v)) for v in G[r]] for r in range(1,N)]
total=sum(map(sum,tab)); target=128*N*N
# spread the difference over rows 8..24 (far from row 0), one unit per entry
diff=target-total
cells=[(r,c) for r in range(8,25) for c in range(N)]
rng.shuffle(cells)
i=0
while diff!=0:
    r,c=cells[i%len(cells)]; step=1 if diff>0 else -1
    if 68<=tab[r][c]+step<=193:
        tab[r][c]+=step; diff-=step
    i+=1
flat=[v for row in tab for v in row]
assert min(flat)>=68 and max(flat)<=193 and sum(flat)==128*N*N
for r in range(N):
    print("    {"+", ".join("%3d"%v for v in tab[r])+"},")
