p(concession,volitional-cause,n,joint,s,0.5) :- !.
p(volitional-cause,leaf,s,leaf,n,1) :- !.
p(joint,leaf,n,elaboration-e,n,1) :- !.
p(elaboration-e,leaf,n,leaf,s,1) :- !.
p(concession,non-volitional-result,n,leaf,s,0.5) :- !.
p(non-volitional-result,leaf,n,leaf,s,1) :- !.
p(_,_,_,_,_,0.000001) :- !.
