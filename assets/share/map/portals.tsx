<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="portals" tilewidth="70" tileheight="70" tilecount="20" columns="10">
 <image source="portals.png" width="700" height="140" />
 <tile id="2">
  <properties>
   <property name="pair" value="0" />
   <property name="portal" value="in" />
  </properties>
 </tile>
 <tile id="3">
  <properties>
   <property name="pair" value="0" />
   <property name="portal" value="out" />
  </properties>
 </tile>
 <tile id="4">
  <properties>
   <property name="pair" value="1" />
   <property name="portal" value="in" />
  </properties>
 </tile>
 <tile id="5">
  <properties>
   <property name="pair" value="1" />
   <property name="portal" value="out" />
  </properties>
 </tile>
 <tile id="6">
  <properties>
   <property name="pair" value="2" />
   <property name="portal" value="in" />
  </properties>
 </tile>
 <tile id="7">
  <properties>
   <property name="pair" value="2" />
   <property name="portal" value="out" />
  </properties>
 </tile>
 <tile id="8">
  <properties>
   <property name="pair" value="3" />
   <property name="portal" value="in" />
  </properties>
 </tile>
 <tile id="9">
  <properties>
   <property name="pair" value="3" />
   <property name="portal" value="out" />
  </properties>
 </tile>
 <tile id="10">
  <properties>
   <property name="pair" value="4" />
   <property name="portal" value="in" />
  </properties>
 </tile>
 <tile id="11">
  <properties>
   <property name="pair" value="4" />
   <property name="portal" value="out" />
  </properties>
 </tile>
 <tile id="12">
  <properties>
   <property name="pair" value="5" />
   <property name="portal" value="in" />
  </properties>
 </tile>
 <tile id="13">
  <properties>
   <property name="pair" value="5" />
   <property name="portal" value="out" />
  </properties>
 </tile>
 <tile id="14">
  <properties>
   <property name="pair" value="6" />
   <property name="portal" value="in" />
  </properties>
 </tile>
 <tile id="15">
  <properties>
   <property name="pair" value="6" />
   <property name="portal" value="out" />
  </properties>
 </tile>
 <tile id="16">
  <properties>
   <property name="pair" value="7" />
   <property name="portal" value="in" />
  </properties>
 </tile>
 <tile id="17">
  <properties>
   <property name="pair" value="7" />
   <property name="portal" value="out" />
  </properties>
 </tile>
 <tile id="18">
  <properties>
   <property name="pair" value="8" />
   <property name="portal" value="in" />
  </properties>
 </tile>
 <tile id="19">
  <properties>
   <property name="pair" value="8" />
   <property name="portal" value="out" />
  </properties>
 </tile>
</tileset>
