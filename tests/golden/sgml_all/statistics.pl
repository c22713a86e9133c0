p(elaboration,cause,n,list,s,1) :- !.
p(cause,leaf,n,leaf,s,1) :- !.
p(list,leaf,n,leaf,n,1) :- !.
p(_,_,_,_,_,0.000001) :- !.
